/*
 * Builds a small two-section option table and compares what it answers: the message for a mistyped
 * option, the help text and lookups by name. The messages are compared whole, so their wording is
 * fixed here. The help text is searched for fragments and for their order.
 */
#include "engine/core/OptionTable.hpp"

#include <gtest/gtest.h>

namespace {

engine::OptionTable sample() {
    engine::OptionTable table;
    table.section("Window:", {{"fullscreen", "", "full screen"},
                              {"screensize", "WxH", "window size"},
                              {"frames", "N", "quit after N frames"}});
    table.section("Game:", {{"mode", "one-way|two-way|time-attack|free-ride|mission", "the run"},
                            {"weather", "day|night|rain", "the sky"}});
    return table;
}

TEST(OptionTable, AnUnknownOptionNamesTheNearestOne) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // The cases drop a letter, stop at a prefix, use one dash, carry a value and add a dash inside
    // the name. The typed dashes are echoed, and so is the value, while the suggestion is the full
    // name with two dashes.
    const Case cases[] = {
        {"--fulscreen", "unknown option --fulscreen; did you mean --fullscreen?"},
        {"--full", "unknown option --full; did you mean --fullscreen?"},
        {"--wether", "unknown option --wether; did you mean --weather?"},
        {"-mode", "unknown option -mode; did you mean --mode?"},
        {"--frame=3", "unknown option --frame=3; did you mean --frames?"},
        {"--screen-size", "unknown option --screen-size; did you mean --screensize?"},
    };
    const auto table = sample();
    for (const auto& c : cases) {
        EXPECT_EQ(table.unknown(c.typed), c.message);
    }
    // An empty table has nothing to suggest, so the message ends after the option.
    EXPECT_EQ(engine::OptionTable().unknown("--x"), "unknown option --x");
}

TEST(OptionTable, HelpShowsEveryOptionWithItsValuesInItsSection) {
    const auto help = sample().help();
    EXPECT_LT(help.find("Window:\n"), help.find("  --fullscreen "));
    EXPECT_LT(help.find("  --frames N "), help.find("Game:\n"));
    // Meanings start at column 30: two spaces, nine characters of name, a space and fourteen of
    // values make 26, so four spaces follow.
    EXPECT_NE(help.find("  --weather day|night|rain    the sky\n"), std::string::npos) << help;
    // A long head moves its meaning to the next line rather than running into it.
    EXPECT_NE(help.find("free-ride|mission\n" + std::string(30, ' ') + "the run\n"),
              std::string::npos)
        << help;
    EXPECT_NE(sample().find("mode"), nullptr);
    // A lookup needs the whole name; only the suggestion works from a part of one.
    EXPECT_EQ(sample().find("mod"), nullptr);
}

} // namespace
