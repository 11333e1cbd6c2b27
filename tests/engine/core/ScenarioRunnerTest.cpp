/*
 * Runs scenario texts and files on a headless platform and checks three results: the returned
 * status, the JSON lines on the output stream and the message on the error stream. A runner is
 * tied to a platform whose test scenes are registered before the run, and it writes to two string
 * streams that the tests read afterwards. Most tests go through one helper that hides this setup.
 * Those that read the platform's input, run a file or change the limits build the runner
 * themselves.
 */
#include "platform/headless/ScenarioRunner.hpp"

#include "../services/TempFolder.hpp"
#include "../support/TestComponents.hpp"
#include "platform/headless/ScenarioWords.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using platform::HeadlessPlatform;
using platform::ScenarioRunner;

namespace {

struct Outcome {
    int status;
    // The ordered JSON type keeps keys as they were printed. The plain type sorts them, and the
    // check on field order would then say nothing about the runner.
    std::vector<nlohmann::ordered_json> lines;
    std::string errors;
};

// Plays one text on a new platform, so no case sees state left by another. The name given to the
// runner is what its error messages begin with.
Outcome play(std::string_view text) {
    HeadlessPlatform headless;
    testing_support::register_test_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err);
    // A braced list is evaluated from left to right, so the run is over before the error stream is
    // read. With status and errors swapped in the struct, errors would be read too early and stay
    // empty.
    Outcome outcome{runner.run_text(text, "test.scenario"), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // The parser throws on a line that is not JSON, so stray output fails the test.
        outcome.lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return outcome;
}

} // namespace

TEST(ScenarioRunner, PlaysTheScenarioFileOfTheTestSuite) {
    HeadlessPlatform headless;
    testing_support::register_test_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err);
    ASSERT_EQ(runner.run_file(LANERUSH_SOURCE_DIR "/tests/scenarios/engine_smoke.scenario"), 0)
        << err.str();
    std::vector<nlohmann::json> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    // This has to stop the test on a mismatch, because the checks below index the vector without a
    // bounds check.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "component");
    EXPECT_EQ(lines[0]["fields"]["ticks"], 0);
    EXPECT_EQ(lines[1]["frame"], 30);
    // Frames 11 to 30 are 20 frames, one tick each, hence 20 ticks at frame 30.
    EXPECT_EQ(lines[1]["fields"]["ticks"], 20) << "running from the 11th frame on";
    EXPECT_EQ(lines[1]["fields"]["label"], "half way");
    EXPECT_EQ(lines[1]["fields"]["target"], "Marker");
    EXPECT_EQ(lines[2]["kind"], "store");
    EXPECT_EQ(lines[2]["values"]["Cash"], 200);
    EXPECT_EQ(lines[2]["values"]["Missing"], nullptr);
    EXPECT_EQ(lines[3]["kind"], "object");
    EXPECT_FLOAT_EQ(lines[3]["position"][2].get<float>(), 5.0f);
}

// Passes a number, a whole number, a quoted text and no argument to operations, then sets a field
// directly. The three added ticks and one for each of the two running frames give 5, while the
// direct Tick call shows up in calls.
TEST(ScenarioRunner, CallsTakeTypedArgumentsAndFieldsCanBeSet) {
    auto outcome = play(R"(
scene TestScene
call Counter.SetSpeed 2.5
call Counter.AddTicks 3
call Counter.SetLabel "two words"
call Counter@Pacer.Tick
set Counter.running true
frames 2
print Counter ticks speed label calls
)");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    ASSERT_EQ(outcome.lines.size(), 1u);
    const auto& fields = outcome.lines[0]["fields"];
    EXPECT_EQ(fields["ticks"], 5);
    // 2.5 has an exact binary form, so plain equality holds whether the field is a float or a
    // double.
    EXPECT_EQ(fields["speed"], 2.5);
    EXPECT_EQ(fields["label"], "two words");
    EXPECT_EQ(fields["calls"], 1);
    // Sorted keys would begin with calls, so finding ticks first shows that the order of the print
    // line was kept.
    EXPECT_EQ(fields.begin().key(), "ticks") << "fields print in the order asked";
}

TEST(ScenarioRunner, ErrorsNameTheLineAndStopTheRun) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"scene TestScene\nfly away\n", "test.scenario:2: unknown command \"fly\""},
        {"frames ten\n", "test.scenario:1: frames must be a whole number"},
        {"scene TestScene\n\n# comment\ncall Counter.SetRunning maybe\n",
         "test.scenario:4: Counter.SetRunning takes a bool argument, not \"maybe\""},
        {"scene TestScene\ncall Counter.Explode\n", "test.scenario:2: Counter has no operation"},
        {"scene TestScene\ncall Counter.Tick 3\n",
         "test.scenario:2: Counter.Tick takes no argument"},
        {"scene TestScene\ncall Wheel.Spin\n", "test.scenario:2: there is no live Wheel component"},
        {"scene Nowhere\n", "test.scenario:1: there is no scene named \"Nowhere\"; known scenes: "
                            "Other Scene TestScene"},
        {"scene TestScene\nstore Cash int 5\n", "test.scenario:2: store keys are set before"},
        {"store Cash int lots\n", "test.scenario:1: \"lots\" is not a 32-bit integer"},
        {"press Banana\n", "test.scenario:1: unknown key \"Banana\""},
        {"scene TestScene\nprint Counter speed wings\n",
         "test.scenario:2: Counter has no inspectable field wings"},
        {"scene TestScene\nset Counter.target 3\n",
         "test.scenario:2: Counter.target cannot be set from a scenario"},
        {"call \"unclosed\n", "test.scenario:1: a quoted text is not closed"},
        {"tilt 0 0\n", "test.scenario:1: tilt takes 3 argument(s), got 2"},
        {"display-fps 0\n", "test.scenario:1: display-fps must be a number of frames a second "
                            "from 1 to 1000, not \"0\""},
    };
    for (const auto& c : cases) {
        auto outcome = play(c.text);
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; any other text gives npos. The message must therefore begin with the file name and
        // line.
        EXPECT_EQ(outcome.errors.rfind(c.expected, 0), 0u)
            << "got: " << outcome.errors << "expected: " << c.expected;
    }
}

// Half a second at 144 frames a second is 72 frames, and 15 at 30 frames a second. Both hold 30
// ticks, because ticks come at 60 a second whatever the display rate. The second display-fps line
// takes effect in the middle of the run and leaves the ticks already counted alone.
TEST(ScenarioRunner, SecondsAtADisplayRateRunItsFramesAndTheTicksOfThoseSeconds) {
    auto outcome = play(R"(
scene TestScene
set Counter.running true
display-fps 144
seconds 0.5
print Counter ticks
display-fps 30
seconds 0.5
print Counter ticks
)");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    ASSERT_EQ(outcome.lines.size(), 2u);
    EXPECT_EQ(outcome.lines[0]["fields"]["ticks"], 30) << "72 frames, 30 ticks";
    EXPECT_EQ(outcome.lines[1]["fields"]["ticks"], 60) << "15 frames, 30 ticks more";
    // The printed frame number counts ticks: it is 60 here, although 72 + 15 = 87 frames were
    // displayed.
    EXPECT_EQ(outcome.lines[1]["frame"], 60);
}

TEST(ScenarioRunner, SyntaxErrorsStopTheRunBeforeAnythingRuns) {
    auto outcome = play("scene TestScene\nprint Counter ticks\nframes 5\nbogus\n");
    EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error);
    EXPECT_TRUE(outcome.lines.empty());
}

TEST(ScenarioRunner, FeedsTheDevicesInput) {
    // The platform is owned by the test here because its input is read after the run, when the
    // helper's platform would be gone.
    HeadlessPlatform headless;
    testing_support::register_test_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err);
    ASSERT_EQ(runner.run_text("scene TestScene\ntilt 0.25 -0.5 -0.8\npress LeftArrow\n"
                              "print-events\n",
                              "t"),
              0)
        << err.str();
    EXPECT_FLOAT_EQ(headless.input().acceleration().x, 0.25f);
    // Nothing releases the key, so it is still held when the run ends, and the held left arrow
    // gives the horizontal axis its full negative value.
    EXPECT_TRUE(headless.input().get_key(engine::Key::LeftArrow));
    EXPECT_FLOAT_EQ(headless.input().get_axis("Horizontal"), -1.0f);
    EXPECT_NE(out.str().find("\"kind\":\"events\""), std::string::npos);
}

// A long run is refused before anything runs: the error names its line, and a
// run that is allowed shows by the later line being the one refused.
TEST(ScenarioRunner, LinesBeyondADayOfGameTimeAreRefusedBeforeTheRun) {
    // An allowed limit is tested without running a day of game time: the text ends in a bad
    // command, and the error naming that later line shows that the long one passed.
    struct Case {
        std::string text;
        std::string expected;
    };
    // A tick is 1/60 s by default, so a day is 86400 * 60 = 5184000 frames, and one more is
    // refused. A frame-time or display-fps line changes the length that later lines are measured
    // with: at 1 s a frame the bound is 86400 frames. The largest signed 64-bit count must be
    // refused too, not wrap round to a small time.
    const Case cases[] = {
        {"seconds 86401\n", "test.scenario:1: seconds would run 86401 s of game time, more than "
                            "the 86400 s (a day) one line may run"},
        {"seconds 86400\nbogus\n", "test.scenario:2: unknown command"},
        {"frames 5184001\n", "test.scenario:1: frames would run 86400"},
        {"frames 5184000\nbogus\n", "test.scenario:2: unknown command"},
        {"frames 9223372036854775807\n", "test.scenario:1: frames would run"},
        {"frame-time 1\nframes 86401\n", "test.scenario:2: frames would run 86401 s"},
        {"frame-time 1\nframes 86400\nbogus\n", "test.scenario:3: unknown command"},
        {"frame-time 0.001\nseconds 86400\nbogus\n", "test.scenario:3: unknown command"},
        {"display-fps 1\nframes 86401\n", "test.scenario:2: frames would run 86401 s"},
        {"display-fps 1000\nframes 86000000\nbogus\n", "test.scenario:3: unknown command"},
        {"frames 10\nframe-time 0.5\nseconds 90000\n", "test.scenario:3: seconds would run"},
        {"seconds 1e300\n", "test.scenario:1: seconds would run 1e+300 s"},
        {"frame-time 1e-300\nseconds 1\n", "test.scenario:2: seconds would run 1e+300 frames, "
                                           "more than the 86400000 one line may run"},
    };
    // The number of frames has its own bound, 86400000. A frame time of 0.001 s reaches it exactly
    // with 86400 s and passes. A frame time of 1e-300 s asks for only one second but 1e300 frames,
    // so the time bound alone would let it through.
    for (const auto& c : cases) {
        auto outcome = play(c.text);
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << c.text;
        EXPECT_EQ(outcome.errors.rfind(c.expected, 0), 0u)
            << "got: " << outcome.errors << "expected: " << c.expected;
        EXPECT_TRUE(outcome.lines.empty()) << c.text;
    }
}

TEST(ScenarioRunner, TextThatIsNotUtf8IsRefusedAtItsLine) {
    auto outcome = play("scene TestScene\nstore caf\xc3\xa9 int 1\nprint-store \xff\n");
    EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error);
    EXPECT_EQ(outcome.errors, "test.scenario:3: byte 13 of the line is not UTF-8 text\n");
    EXPECT_TRUE(outcome.lines.empty()) << "refused before anything ran";

    // A four-byte character in a quoted key and two-byte letters in the value must come back
    // unchanged. A hex escape swallows each hex digit that follows it, so new text placed right
    // after one must not begin with a digit or a letter from a to f.
    auto good = play("store \"\xf0\x9f\x9a\x97 car\" string \xc3\xa9t\xc3\xa9\nprint-store\n");
    ASSERT_EQ(good.status, 0) << good.errors;
    EXPECT_EQ(good.lines.at(0)["values"]["\xf0\x9f\x9a\x97 car"], "\xc3\xa9t\xc3\xa9");
}

TEST(ScenarioWords, FindsTheFirstByteThatIsNotUtf8) {
    using platform::scenario_words::first_bad_utf8;
    struct Case {
        std::string text;
        // The offset counts from 0, while the byte number in the runner's message counts from 1.
        // No value means that the whole text is valid.
        std::optional<std::size_t> bad;
    };
    // The offset is that of the sequence's first byte, not of the byte that breaks it. In the last
    // case a valid three-byte character fills bytes 0 to 2 and the wrong continuation is byte 4,
    // yet the answer is 3, where that sequence starts. A sequence cut off by the end of the text
    // is reported the same way.
    const Case cases[] = {
        {"", std::nullopt},
        {"plain ascii", std::nullopt},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x97", std::nullopt}, // 2, 3 and 4 bytes
        {"\xf4\x8f\xbf\xbf", std::nullopt},                     // U+10FFFF
        {"ab\xff", 2},
        {"a\x80", 1},            // a continuation byte alone
        {"\xc0\xaf", 0},         // overlong "/"
        {"\xe0\x80\xaf", 0},     // overlong in three bytes
        {"\xf0\x80\x80\xaf", 0}, // overlong in four bytes
        {"\xed\xa0\x80", 0},     // a surrogate
        {"\xf4\x90\x80\x80", 0}, // past U+10FFFF
        {"ok \xe2\x82", 3},      // cut short at the end
        {"\xc3(", 0},            // a lead byte without its continuation
        {"\xe2\x82\xac\xe2\x28\xa1", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_bad_utf8(c.text), c.bad) << testing::PrintToString(c.text);
    }
}

TEST(ScenarioRunner, AFileMustBeARegularFileOfLimitedSize) {
    testing_support::TempFolder folder;
    const auto good = folder / "good.scenario";
    testing_support::TempFolder::write(good, "scene TestScene\nprint-store\n");
    const auto large = folder / "large.scenario";
    // The 2000 signs form one long comment line, so only the size can be the reason for refusing
    // this file.
    testing_support::TempFolder::write(large, std::string(2000, '#'));
    const auto pipe = folder / "pipe.scenario";
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. The kind of file has to be settled without such an open, or this test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        std::filesystem::path file;
        std::string expected; // empty: the run passes
    };
    const Case cases[] = {
        {good, ""},
        {large, ": is 2000 bytes; a scenario may have at most 1000\n"},
        {folder.path(), ": is not a regular file\n"},
        {pipe, ": is not a regular file\n"}, // refused, not waited on
        {folder / "missing.scenario", ": cannot be read: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        // A new platform and new streams for each file keep the exact comparison of the error text
        // free of earlier messages.
        HeadlessPlatform headless;
        testing_support::register_test_scenes(headless.world());
        std::ostringstream out;
        std::ostringstream err;
        ScenarioRunner runner(headless, out, err);
        // Starts from the default limits and lowers only the file size, which has to be set before
        // the file is run.
        ScenarioRunner::Limits limits;
        limits.max_file_bytes = 1000;
        runner.set_limits(limits);
        const int status = runner.run_file(c.file);
        if (c.expected.empty()) {
            EXPECT_EQ(status, 0) << err.str();
            // A printed store line shows that the file was really played, not just accepted.
            EXPECT_NE(out.str().find("\"kind\":\"store\""), std::string::npos);
        } else {
            EXPECT_EQ(status, ScenarioRunner::exit_scenario_error) << c.file;
            // The whole message is compared here: the path as it was passed in, then the reason.
            // It has no line number, since the file is refused before a line is read.
            EXPECT_EQ(err.str(), c.file.string() + c.expected);
        }
    }
}
