/*
 * Feeds command lines to the option parser and checks the fields it sets, the refusals it words
 * and the calls it makes into the game. An accepted line gives an empty optional and a refused one
 * its message, so EXPECT_FALSE on the result means success. Options that belong to the game travel
 * through GameHooks, played here by a callback that records them. Whether the window fits the
 * display is asked separately, after parsing, through check_window_fits.
 */
#include "platform/desktop/DesktopOptions.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Puts the program name in front, as a real argv has it. The hooks default to empty ones, so tests
// of the desktop's own options need no game.
std::optional<std::string> parse(platform::DesktopOptions& options, std::vector<const char*> args,
                                 engine::GameHooks game = {}) {
    args.insert(args.begin(), "lanerush");
    return options.parse(static_cast<int>(args.size()), args.data(), game);
}

TEST(DesktopOptions, WindowAndScreenshotOptions) {
    platform::DesktopOptions options;
    EXPECT_FALSE(
        parse(options, {"--fullscreen", "--screensize=1920x1080", "--screenshot", "a.png"}));
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.width, 1920);
    EXPECT_EQ(options.height, 1080);
    EXPECT_GT(options.frames, 0); // a screenshot needs frames to render first
    // Parsing again into the same object replaces earlier choices: --windowed takes back
    // --fullscreen, and 3 replaces the frame count chosen for the screenshot.
    EXPECT_FALSE(parse(options, {"--windowed", "--screensize", "1280x720", "--frames", "3"}));
    EXPECT_FALSE(options.fullscreen);
    EXPECT_EQ(options.frames, 3);
    EXPECT_FALSE(options.no_save);
    EXPECT_FALSE(parse(options, {"--no-save"}));
    EXPECT_TRUE(options.no_save);
    EXPECT_EQ(options.display_fps, 0.0) << "the display's own pace unless asked";
    EXPECT_FALSE(parse(options, {"--display-fps", "144"}));
    EXPECT_EQ(options.display_fps, 144.0);
    EXPECT_EQ(options.render_scale, 1.0f) << "the full resolution unless asked";
    EXPECT_FALSE(parse(options, {"--render-scale", "0.5"}));
    EXPECT_EQ(options.render_scale, 0.5f);
    EXPECT_FALSE(parse(options, {"--render-scale", "0.25"}));
    // Both 0.5 and 0.25 are exact in binary, so plain equality is enough. 0.25 is still accepted,
    // while the next test has 0.2 refused.
    EXPECT_EQ(options.render_scale, 0.25f);
}

TEST(DesktopOptions, BadValuesAreRefusedWithTheirName) {
    // Covers malformed text, numbers out of range, a missing value, a stray word and an unknown
    // option. "nan" and "inf" are listed because common number parsers accept them, and a NaN also
    // slips through checks written as x < low or x > high.
    for (std::vector<const char*> bad : {std::vector<const char*>{"--screensize=720x1280"},
                                         {"--screensize=big"},
                                         {"--screensize=10x10"},
                                         {"--frames", "0"},
                                         {"--frames", "x"},
                                         {"--msaa", "3"},
                                         {"--display-fps", "0"},
                                         {"--display-fps", "nan"},
                                         {"--display-fps", "5000"},
                                         {"--render-scale", "0.2"},
                                         {"--render-scale", "1.5"},
                                         {"--render-scale", "inf"},
                                         {"--render-scale", "half"},
                                         {"--seed", "-1"},
                                         {"--frames"},
                                         {"stray"},
                                         {"--unknown", "1"}}) {
        platform::DesktopOptions options;
        const auto problem = parse(options, bad);
        ASSERT_TRUE(problem) << bad[0];
        // The value is cut off, so "--screensize=big" is looked for as "--screensize". Without an
        // equals sign find() gives npos and substr() keeps the whole word.
        const std::string name = std::string(bad[0]).substr(0, std::string(bad[0]).find('='));
        EXPECT_NE(problem->find(name), std::string::npos) << *problem;
    }
}

TEST(DesktopOptions, GameOptionsGoToTheGame) {
    std::vector<std::pair<std::string, std::string>> seen;
    engine::GameHooks game;
    game.options = {{"weather", "W", ""}, {"map", "M", ""}, {"control", "C", ""}};
    // The callback refers to seen, so copies of the hooks made by parse() still record into this
    // one vector, which must outlive them.
    game.set_option = [&](std::string_view name,
                          std::string_view value) -> std::optional<std::string> {
        seen.emplace_back(name, value);
        if (value == "bad") {
            return "--" + std::string(name) + " does not accept bad";
        }
        return std::nullopt;
    };
    platform::DesktopOptions options;
    EXPECT_FALSE(parse(options, {"--weather", "night", "--map", "4"}, game));
    // Two calls for the options given and a third for the control that was not chosen.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("weather"), std::string("night")));
    // Without a choice the desktop steers with the keys.
    EXPECT_EQ(seen[2], std::make_pair(std::string("control"), std::string("buttons")));
    // A refusal by the game has to fail the whole parse.
    EXPECT_TRUE(parse(options, {"--weather", "bad"}, game));

    seen.clear();
    platform::DesktopOptions tilted;
    EXPECT_FALSE(parse(tilted, {"--control", "tilt"}, game));
    // An explicit control must be the only call. If the default followed it, "buttons" would
    // arrive last and undo the tilt.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("control"), std::string("tilt")));
}

TEST(DesktopOptions, AWindowLargerThanTheDisplayIsRefused) {
    struct Case {
        std::vector<const char*> args;
        int display_width;
        int display_height;
        const char* refusal; // nullptr: the window fits
    };
    // A size equal to the display fits, and one side too large is enough to refuse: 1280x720 on
    // 1920x700 fails on 720 > 700 alone. Adding --fullscreen does not excuse a size that was asked
    // for.
    const Case cases[] = {
        {{"--screensize=1920x1080"}, 1920, 1080, nullptr},
        {{"--screensize", "1920x1080"},
         1280,
         1024,
         "--screensize 1920x1080 is larger than the display (1280x1024); give a size up to "
         "that, or --fullscreen alone"},
        {{"--screensize=1280x720"}, 1920, 700, "--screensize 1280x720 is larger than the display"},
        {{"--fullscreen", "--screensize=3840x2160"},
         1920,
         1080,
         "--screensize 3840x2160 is larger"},
        {{}, 1024, 600, nullptr}, // the default size is not the player's choice
        {{"--fullscreen"}, 800, 600, nullptr},
    };
    for (const auto& c : cases) {
        platform::DesktopOptions options;
        ASSERT_FALSE(parse(options, c.args));
        const auto problem = options.check_window_fits(c.display_width, c.display_height);
        if (!c.refusal) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem) << c.refusal;
            // Compared as a prefix, so a case may give just the beginning of a long message.
            EXPECT_EQ(problem->rfind(c.refusal, 0), 0u) << *problem;
        }
    }
}

} // namespace
