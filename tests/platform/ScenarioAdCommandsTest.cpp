/*
 * Feeds short scenario texts to the runner and checks their effect on the ad service and the
 * network state. The caller owns the platform and may pass it to play() several times, so scripted
 * answers, created ads and network settings carry over from one text to the next and to the direct
 * calls in between.
 */
#include "../engine/support/TestComponents.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <gtest/gtest.h>
#include <sstream>

using platform::HeadlessPlatform;
using platform::ScenarioRunner;

namespace {

struct Outcome {
    int status;
    std::vector<nlohmann::json> lines;
    std::string errors;
};

Outcome play(HeadlessPlatform& headless, std::string_view text) {
    testing_support::register_test_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err);
    // Braced initialisers are evaluated left to right, so the text has run before its errors are
    // copied. With the two swapped, `errors` would be empty even after a failure.
    Outcome outcome{runner.run_text(text, "ads.scenario"), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        outcome.lines.push_back(nlohmann::json::parse(line));
    }
    return outcome;
}

} // namespace

TEST(ScenarioAdCommands, ScriptTheNextLoadAndShowAndDeliverWhatIsOwed) {
    HeadlessPlatform headless;
    auto outcome = play(headless, "scene TestScene\n"
                                  "ads script load fail\n"
                                  "ads script reward no\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    auto video = headless.ads().create_rewarded_video("unit");
    video->load({});
    // The failure is owed but not yet reported: results wait in this list until something delivers
    // them.
    EXPECT_EQ(headless.ads().undelivered(), std::vector<std::string>{"failed to load"});

    outcome = play(headless, "ads script reward no\n"
                             "ads deliver\n"
                             "print-ads\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_EQ(outcome.lines[0]["kind"], "ads");
    EXPECT_TRUE(outcome.lines[0]["pending"].empty());
    EXPECT_EQ(outcome.lines[0]["created_units"], nlohmann::json({"unit"}));
    // The failed load counts as a load too.
    EXPECT_EQ(outcome.lines[0]["loads"], 1);

    // The scripted failure applied to one load and was used up by the first, so this one succeeds.
    video->load({});
    headless.ads().deliver_all();
    headless.run_frames(1);
    ASSERT_TRUE(video->is_loaded()) << "loads succeed again";
    video->show();
    // A video watched to the end would owe a reward as well; the scripted "no" leaves just the
    // opening and the closing.
    EXPECT_EQ(headless.ads().undelivered(), (std::vector<std::string>{"opening", "closed"}))
        << "reward no: skipped, no reward";
}

TEST(ScenarioAdCommands, TheNetworkCanBeForcedEitherWayAndBack) {
    HeadlessPlatform headless;
    auto outcome = play(headless, "network offline\nprint-ads\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.lines[0]["network"], "offline");
    EXPECT_FALSE(headless.device().network_reachable());
    // "auto" lifts the forced state, and the device is reachable again.
    outcome = play(headless, "network auto\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(headless.device().network_reachable());
}

TEST(ScenarioAdCommands, MisspelledFormsStopBeforeTheRun) {
    // Each entry is close to a real command but has a wrong word, one word too many or an unknown
    // verb.
    const char* bad[] = {"ads script load maybe", "ads script reward ok",
                         "ads deliver now",       "ads show",
                         "network sometimes",     "print-ads all"};
    for (const char* line : bad) {
        HeadlessPlatform headless;
        const auto outcome = play(headless, std::string("scene TestScene\n") + line + "\n");
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << line;
        EXPECT_NE(outcome.errors.find("ads.scenario:2:"), std::string::npos)
            << line << ": " << outcome.errors;
    }
}
