/*
 * Runs the headless command line inside the test process and checks its exit code and both output
 * streams. The run helper completes a set of game hooks, builds the argument array, captures the
 * streams and returns all three results as an Answer. Tables of cases then cover information
 * options, mistyped or incomplete options, and runs whose invariant breaks at a chosen tick. In
 * these cases 0 means the request was carried out, 1 a broken invariant and 2 a refused command
 * line.
 */
#include "platform/headless/HeadlessCli.hpp"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Answer {
    int code;
    std::string out;
    std::string err;
};

// Both parameters are taken by value, so the program name and the missing hooks are added to
// copies. The options and their two hooks are overwritten even when a game is passed in; its
// scenes, bot and invariants are kept.
Answer run(std::vector<const char*> args, engine::GameHooks game = {}) {
    if (!game.register_scenes) {
        game.register_scenes = [](engine::World&) {};
    }
    game.options = {{"weather", "day|night|rain", "the sky"}};
    game.set_option = [](std::string_view, std::string_view) -> std::optional<std::string> {
        // An empty optional means the value was accepted; a string would be the complaint.
        return std::nullopt;
    };
    game.option_warnings = [] { return std::vector<std::string>{"--weather changes nothing"}; };
    args.insert(args.begin(), "lanerush-headless");
    std::vector<char*> argv;
    for (const char* arg : args) {
        // The cast only fits the char** that a main function receives. The strings are literals,
        // so they must not be written to.
        argv.push_back(const_cast<char*>(arg));
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both captures have to end before the next call of run, because the test library allows one
    // capture per stream at a time.
    const int code = platform::run_headless_cli(static_cast<int>(argv.size()), argv.data(), game);
    std::string err = ::testing::internal::GetCapturedStderr();
    return {code, ::testing::internal::GetCapturedStdout(), std::move(err)};
}

TEST(HeadlessCli, AnswersAsTheWindowedGameDoes) {
    struct Case {
        std::vector<const char*> args;
        int code;
        const char* out;
        const char* err;
    };
    // An empty text is found in every string, so "" leaves that stream unchecked. The last case
    // has a valid option and is still refused, since it does not say what to run.
    const Case cases[] = {
        {{"--version"}, 0, "lanerush-headless ", ""},
        {{"--help"}, 0, "  --weather day|night|rain", ""},
        {{"--frame-tim", "0.1"}, 2, "", "unknown option --frame-tim; did you mean --frame-time?"},
        {{"--wether", "rain"}, 2, "", "unknown option --wether; did you mean --weather?"},
        {{"--scene"}, 2, "", "option --scene needs a value (NAME)"},
        {{"--display-fps", "0.5"},
         2,
         "",
         "--display-fps needs a number of frames a second from 1 to 1000, not \"0.5\""},
        {{"--weather", "rain"}, 2, "", "give either --scene with --frames, or --scenario"},
    };
    for (const auto& c : cases) {
        const auto answer = run(c.args);
        EXPECT_EQ(answer.code, c.code) << c.args[0];
        EXPECT_NE(answer.out.find(c.out), std::string::npos) << answer.out;
        EXPECT_NE(answer.err.find(c.err), std::string::npos) << answer.err;
    }
    const auto help = run({"--help"}).out;
    EXPECT_NE(help.find("  --frame-time SECONDS"), std::string::npos) << help;
    EXPECT_NE(help.find("  --display-fps N"), std::string::npos) << help;
}

TEST(HeadlessCli, AWarnedOptionStillRuns) {
    const auto answer = run({"--scene", "Nowhere", "--frames", "1", "--weather", "day"});
    EXPECT_NE(answer.err.find("lanerush-headless: warning: --weather changes nothing"),
              std::string::npos)
        << answer.err;
    // Refused for the scene it names, not for the warned option.
    EXPECT_NE(answer.err.find("there is no scene named \"Nowhere\""), std::string::npos)
        << answer.err;
}

// A game whose one invariant breaks at the given tick; its driver plays 30 frames.
engine::GameHooks breaking_at(std::uint64_t tick) {
    engine::GameHooks game;
    game.register_scenes = [](engine::World& world) { world.register_scene("Road", [](auto&) {}); };
    game.play_bot = [](engine::World&, const engine::BotRequest&,
                       const std::function<void()>& next_frame) {
        for (int i = 0; i < 30; ++i) {
            next_frame();
        }
        return std::string("{\"result\":\"over\"}");
    };
    // The check is bound to one world by reference and must not outlive it, while the tick is
    // copied because this function has returned by the time the check runs.
    game.watch_invariants = [tick](engine::World& world) {
        return std::function<std::optional<std::string>()>(
            [&world, tick]() -> std::optional<std::string> {
                const auto now = world.time().frame_count;
                // Holds before the given tick and stays broken from then on. With tick 12, frame
                // 11 gives no complaint and frame 12 gives "frame 12: the road ran out".
                if (now < tick) {
                    return std::nullopt;
                }
                return "frame " + std::to_string(tick) + ": the road ran out";
            });
    };
    return game;
}

TEST(HeadlessCli, TheFirstBrokenInvariantEndsAnyRunWithExitOne) {
    struct Case {
        std::vector<const char*> args;
        std::uint64_t breaks_at;
        int code;
        const char* out;
        const char* err;
    };
    // The breaks at 21 and 31 lie one past the 20 frames asked for and the 30 the bot plays, so
    // those runs end well. The last case would break at frame 1, but without --check-invariants
    // nobody looks.
    const Case cases[] = {
        {{"--scene", "Road", "--frames", "20", "--check-invariants"},
         12,
         1,
         "",
         "lanerush-headless: invariant broken at frame 12: the road ran out"},
        {{"--bot", "--check-invariants"}, 3, 1, "", "invariant broken at frame 3"},
        {{"--scene", "Road", "--frames", "20", "--check-invariants"}, 21, 0, "ran 20 frames", ""},
        {{"--bot", "--check-invariants"}, 31, 0, "{\"result\":\"over\"}", ""},
        {{"--scene", "Road", "--frames", "20"}, 1, 0, "ran 20 frames", ""},
    };
    for (const auto& c : cases) {
        const auto answer = run(c.args, breaking_at(c.breaks_at));
        EXPECT_EQ(answer.code, c.code) << c.args[0] << " " << c.breaks_at;
        EXPECT_NE(answer.out.find(c.out), std::string::npos) << answer.out;
        EXPECT_NE(answer.err.find(c.err), std::string::npos) << answer.err;
        if (c.code == 1) {
            EXPECT_EQ(answer.out, "") << "a broken run reports no outcome";
        }
    }
}

TEST(HeadlessCli, AGameWithoutInvariantsRefusesTheirCheck) {
    // run gets no game here, so watch_invariants stays empty.
    const auto answer = run({"--scene", "Nowhere", "--frames", "1", "--check-invariants"});
    EXPECT_EQ(answer.code, 2);
    EXPECT_NE(answer.err.find("this game names no invariants to check"), std::string::npos)
        << answer.err;
}

} // namespace
