/*
 * Calls the headless command line inside the test process with a small made-up game and checks how
 * the bot options are read, defaulted and refused. The game's hooks write what they receive into
 * an Answer, which run() completes with the exit code and the captured output. The tests then
 * compare what was typed with what reached the game.
 */
#include "engine/core/World.hpp"
#include "platform/headless/HeadlessCli.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Answer {
    int code = 0;
    std::string out;
    std::string err;
    // Stays empty unless play_bot is called, which tells a refused command line from one that
    // started a run.
    std::optional<engine::BotRequest> asked;
    std::vector<std::string> game_options;
};

// A game whose driver only notes what it was asked and plays three frames.
Answer run(std::vector<const char*> args) {
    // The hooks below hold this by reference and fill it during the call, so it has to exist
    // before them and outlive the run.
    Answer answer;
    engine::GameHooks game;
    game.register_scenes = [](engine::World&) {};
    // Declares the option that lets `--mode two-way` arrive at set_option as "mode" and "two-way".
    game.options = {{"mode", "M", "the run's mode"}};
    game.set_option = [&answer](std::string_view name, std::string_view value) {
        answer.game_options.push_back(std::string(name) + "=" + std::string(value));
        // An empty optional means the value was accepted; a string would be the complaint.
        return std::optional<std::string>();
    };
    game.play_bot = [&answer](engine::World&, const engine::BotRequest& request,
                              const std::function<void()>& next_frame) {
        answer.asked = request;
        for (int i = 0; i < 3; ++i) {
            next_frame();
        }
        return std::string(R"({"result":"won"})");
    };
    // The first argument is the program's name, so the options under test start at the second.
    args.insert(args.begin(), "lanerush-headless");
    std::vector<char*> argv;
    for (const char* arg : args) {
        // argv is an array of non-const pointers, as in main. They point at the caller's strings,
        // nothing is copied.
        argv.push_back(const_cast<char*>(arg));
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    answer.code = platform::run_headless_cli(static_cast<int>(argv.size()), argv.data(), game);
    answer.err = ::testing::internal::GetCapturedStderr();
    answer.out = ::testing::internal::GetCapturedStdout();
    return answer;
}

TEST(HeadlessBot, HandsTheRunToTheGamesDriverAndPrintsItsLine) {
    const auto answer = run({"--bot", "--mission", "7", "--seed", "42", "--minutes", "1.5"});
    ASSERT_EQ(answer.code, 0) << answer.err;
    // The driver's text comes out unchanged with one newline added.
    EXPECT_EQ(answer.out, "{\"result\":\"won\"}\n");
    ASSERT_TRUE(answer.asked);
    EXPECT_EQ(answer.asked->mission, 7);
    EXPECT_EQ(answer.asked->seed, 42u);
    EXPECT_DOUBLE_EQ(answer.asked->minutes, 1.5);
}

TEST(HeadlessBot, PlaysFiveMinutesOfTheLaunchOptionsModeByDefault) {
    const auto answer = run({"--bot", "--mode", "two-way"});
    ASSERT_EQ(answer.code, 0) << answer.err;
    ASSERT_TRUE(answer.asked);
    // Mission 0 stands for no mission asked for, which is why 0 can be refused when typed.
    EXPECT_EQ(answer.asked->mission, 0);
    EXPECT_DOUBLE_EQ(answer.asked->minutes, 5.0);
    EXPECT_EQ(answer.game_options, std::vector<std::string>{"mode=two-way"});
}

TEST(HeadlessBot, AStoryMissionTakesModeMissionWithoutPassingItOn) {
    // `--mode` comes before `--bot` here, so the options have to be judged together after all are
    // read.
    const auto answer = run({"--mode", "mission", "--bot", "--mission", "3"});
    ASSERT_EQ(answer.code, 0) << answer.err;
    EXPECT_TRUE(answer.game_options.empty()) << "the mission screen sets the mode";
}

TEST(HeadlessBot, RefusesWhatCannotGoWithIt) {
    struct Case {
        std::vector<const char*> args;
        const char* said;
    };
    // 0 and 21 sit just outside the mission range. "nan" compares false with every number, so a
    // plain test for "0 or less" would let it through.
    const Case cases[] = {
        {{"--bot", "--mission", "0"}, "from 1 to 20"},
        {{"--bot", "--mission", "21"}, "from 1 to 20"},
        {{"--bot", "--mission", "x"}, "from 1 to 20"},
        {{"--bot", "--minutes", "0"}, "above 0"},
        {{"--bot", "--minutes", "nan"}, "above 0"},
        {{"--bot", "--minutes", "5000"}, "up to 1440"},
        {{"--bot", "--mission", "2", "--mode", "two-way"}, "--mode mission or no --mode"},
        {{"--mission", "2"}, "--mission goes with --bot"},
        {{"--scene", "Level_1", "--frames", "5", "--minutes", "1"}, "--minutes goes with --bot"},
        {{"--bot", "--scene", "Level_1"}, "leave out --scene"},
        {{"--bot", "--frames", "10"}, "leave out --scene, --frames"},
        {{"--bot", "--data-dir", "/tmp"}, "leave out --data-dir"},
    };
    for (const auto& c : cases) {
        const auto answer = run(c.args);
        EXPECT_EQ(answer.code, 2) << c.said;
        EXPECT_NE(answer.err.find(c.said), std::string::npos) << answer.err;
        // An error text alone is not enough: the driver must not have been started either.
        EXPECT_FALSE(answer.asked) << c.said;
    }
}

} // namespace
