#include "platform/headless/ScenarioRunner.hpp"

#include "../support/TestComponents.hpp"

#include <gtest/gtest.h>
#include <sstream>

using platform::HeadlessPlatform;
using platform::ScenarioRunner;

namespace {

struct Outcome {
    int status;
    std::vector<nlohmann::ordered_json> lines;
    std::string errors;
};

Outcome play(std::string_view text) {
    HeadlessPlatform headless;
    testing_support::register_test_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err);
    Outcome outcome{runner.run_text(text, "test.scenario"), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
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
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "component");
    EXPECT_EQ(lines[0]["fields"]["ticks"], 0);
    EXPECT_EQ(lines[1]["frame"], 30);
    EXPECT_EQ(lines[1]["fields"]["ticks"], 20) << "running from the 11th frame on";
    EXPECT_EQ(lines[1]["fields"]["label"], "half way");
    EXPECT_EQ(lines[1]["fields"]["target"], "Marker");
    EXPECT_EQ(lines[2]["kind"], "store");
    EXPECT_EQ(lines[2]["values"]["Cash"], 200);
    EXPECT_EQ(lines[2]["values"]["Missing"], nullptr);
    EXPECT_EQ(lines[3]["kind"], "object");
    EXPECT_FLOAT_EQ(lines[3]["position"][2].get<float>(), 5.0f);
}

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
    EXPECT_EQ(fields["speed"], 2.5);
    EXPECT_EQ(fields["label"], "two words");
    EXPECT_EQ(fields["calls"], 1);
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
    };
    for (const auto& c : cases) {
        auto outcome = play(c.text);
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << c.text;
        EXPECT_EQ(outcome.errors.rfind(c.expected, 0), 0u)
            << "got: " << outcome.errors << "expected: " << c.expected;
    }
}

TEST(ScenarioRunner, SyntaxErrorsStopTheRunBeforeAnythingRuns) {
    auto outcome = play("scene TestScene\nprint Counter ticks\nframes 5\nbogus\n");
    EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error);
    EXPECT_TRUE(outcome.lines.empty());
}

TEST(ScenarioRunner, FeedsTheDevicesInput) {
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
    EXPECT_TRUE(headless.input().get_key(engine::Key::LeftArrow));
    EXPECT_FLOAT_EQ(headless.input().get_axis("Horizontal"), -1.0f);
    EXPECT_NE(out.str().find("\"kind\":\"events\""), std::string::npos);
}
