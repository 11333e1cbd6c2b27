/*
 * Runs short scenario texts through ScenarioRunner on a headless platform, with an extra command
 * handed in through GameHooks, and checks the exit status, the JSON lines printed and the error
 * text. boost() makes the command, with_commands() wraps a list of them in hooks, and play() runs
 * the text and returns an Outcome. The tests go from a command that works, through one given bad
 * arguments or failing midway, to command tables refused before a line runs.
 */
#include "../engine/support/TestComponents.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using engine::ScenarioCommand;
using engine::ScenarioContext;
using platform::HeadlessPlatform;
using platform::ScenarioRunner;
using testing_support::Counter;

namespace {

// The lines are ordered_json so that keys stay in printed order and dump() can be compared as
// text. The field order matters as well: play() fills the braces left to right, so status has to
// come before errors, or the error text would be copied before the run had written it.
struct Outcome {
    int status;
    std::vector<nlohmann::ordered_json> lines;
    std::string errors;
};

Outcome play(HeadlessPlatform& headless, std::string_view text, engine::GameHooks hooks) {
    // Registered ahead of the run, because a "scene TestScene" line finds its scene by name.
    testing_support::register_test_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err, std::move(hooks));
    Outcome outcome{runner.run_text(text, "game.scenario"), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // parse throws on text that is not JSON, so a stray line in the output fails the test.
        outcome.lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return outcome;
}

// "boost N": adds N ticks to the scene's Counter and prints its total;
// "boost fail" and "boost throw" give up in the two ways a run can.
ScenarioCommand boost() {
    // At least one word and at most one. The count is checked first, so both callbacks can read
    // words[0] without testing the size.
    return {"boost", 1, 1,
            [](const std::vector<std::string>& words) -> ScenarioCommand::Problem {
                // npos means no character other than a digit was found: "4" passes, while "lots"
                // stops at its first letter and "-1" at the sign.
                if (words[0] == "fail" || words[0] == "throw" ||
                    words[0].find_first_not_of("0123456789") == std::string::npos) {
                    return std::nullopt;
                }
                return "boost takes a count, not \"" + words[0] + "\"";
            },
            [](ScenarioContext& context) -> ScenarioCommand::Problem {
                if (context.words[0] == "fail") {
                    return "nothing to boost";
                }
                if (context.words[0] == "throw") {
                    throw std::runtime_error("the boost broke");
                }
                // The pointer is used as it comes, so a numeric boost needs a loaded scene with a
                // Counter in it. "fail" and "throw" leave before this point and work with no
                // scene.
                auto* counter = context.world.find_component<Counter>();
                counter->ticks += std::stoi(context.words[0]);
                context.emit({{"kind", "boost"}, {"ticks", counter->ticks}});
                return std::nullopt;
            }};
}

engine::GameHooks with_commands(std::vector<ScenarioCommand> commands) {
    engine::GameHooks hooks;
    hooks.scenario_commands = std::move(commands);
    return hooks;
}

} // namespace

TEST(ScenarioGameCommands, AGameCommandActsOnTheWorldAndPrintsAFramedLine) {
    HeadlessPlatform headless;
    const auto outcome =
        play(headless, "scene TestScene\nframes 3\nboost 4\nboost 2\n", with_commands({boost()}));
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    ASSERT_EQ(outcome.lines.size(), 2u);
    // The total is 4 + 2; the three frames add nothing to ticks. Three frames of 1/60 s give the
    // time 0.05, and the runner puts frame and time ahead of the keys the command emits.
    EXPECT_EQ(outcome.lines[1].dump(), R"({"frame":3,"time":0.05,"kind":"boost","ticks":6})");
}

TEST(ScenarioGameCommands, AGameCommandIsCheckedAndStopsTheRunLikeABuiltInOne) {
    struct Case {
        const char* line;
        const char* expected;
        // True when the problem is found while the text is being checked, so that even the valid
        // print-scene above it prints nothing. False when it comes from running the command, after
        // print-scene has printed its one line.
        bool before_the_run;
    };
    const Case cases[] = {
        {"boost", "game.scenario:2: boost takes 1 argument(s), got 0\n", true},
        {"boost lots", "game.scenario:2: boost takes a count, not \"lots\"\n", true},
        {"boost fail", "game.scenario:2: nothing to boost\n", false},
        {"boost throw", "game.scenario:2: the boost broke\n", false},
    };
    for (const auto& c : cases) {
        HeadlessPlatform headless;
        const auto outcome =
            play(headless, std::string("print-scene\n") + c.line + "\n", with_commands({boost()}));
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << c.line;
        EXPECT_EQ(outcome.errors, c.expected);
        EXPECT_EQ(outcome.lines.size(), c.before_the_run ? 0u : 1u) << c.line;
    }
}

TEST(ScenarioGameCommands, ATableTheGameCannotJoinRefusesEveryRun) {
    // Starts from a working boost so that each entry is wrong in one respect only. The zero
    // defaults form a valid word range, which leaves the name as the sole problem.
    auto named = [](std::string name, std::size_t min = 0, std::size_t max = 0) {
        auto command = boost();
        command.name = std::move(name);
        command.min_words = min;
        command.max_words = max;
        return command;
    };
    auto no_run = boost();
    no_run.run = nullptr;
    struct Case {
        std::vector<ScenarioCommand> commands;
        std::string expected;
    };
    const Case cases[] = {
        {{named("click")},
         "the game's scenario command \"click\" has the name of a built-in command"},
        {{named("seed")},
         "the game's scenario command \"seed\" has the name of a built-in command"},
        {{boost(), boost()}, "the game gives the scenario command \"boost\" twice"},
        {{named("two words")},
         "the game's scenario command \"two words\" has a name no scenario line can start with"},
        {{named("")},
         "the game's scenario command \"\" has a name no scenario line can start with"},
        {{named("wide", 2, 1)},
         "the game's scenario command \"wide\" takes at least 2 words but at most 1"},
        {{no_run}, "the game's scenario command \"boost\" has nothing to run"},
    };
    for (const auto& c : cases) {
        HeadlessPlatform headless;
        // The text never uses the game's command, so the refusal can come only from the table
        // itself.
        const auto outcome = play(headless, "print-scene\n", with_commands(c.commands));
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << c.expected;
        // No line number follows the file name, since the problem belongs to no line of the text.
        EXPECT_EQ(outcome.errors, "game.scenario: " + c.expected + "\n");
        EXPECT_TRUE(outcome.lines.empty());
    }
}
