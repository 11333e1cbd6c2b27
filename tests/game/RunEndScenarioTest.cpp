/*
 * Plays two whole runs from scenario files and checks the JSON lines they print, from the moment
 * of trouble to the saved result. The first follows a one-way crash through the delay to the
 * results screen and into the store. The second follows a timed mission through a rewarded video
 * that extends it and on to its final end. Lines are picked by position, so these tests depend on
 * the order and number of the printing steps in the scenario files.
 */
#include "support/ScenarioFile.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<json> play(const char* name) {
    return testing_support::play_scenario_file(name);
}

} // namespace

TEST(RunEndScenario, AOneWayCrashAtSpeedEndsTheRunThreeSecondsLaterAndCreditsTheResults) {
    const auto lines = play("one_way_crash.scenario");
    // The line count is asserted first because the indexes below would otherwise reach past the
    // end of the vector.
    ASSERT_EQ(lines.size(), 6u);
    const auto& before = lines[0]["fields"];
    const auto& crash = lines[1]["fields"];
    const auto& waiting = lines[2]["fields"];
    const auto& over = lines[3]["fields"];
    const auto& results = lines[4]["fields"];
    const auto& store = lines[5]["values"];

    EXPECT_EQ(before["LevelFailed"], 0);
    EXPECT_EQ(crash["LevelFailed"], 1) << "the car hit traffic in this frame";
    EXPECT_EQ(crash["PlayerLives"], 1);
    EXPECT_GT(crash["_speed"].get<double>(), 80.0);

    const double crashed_at = lines[1]["time"];
    // The snapshots at 2.9 and 3.1 seconds enclose the three-second delay from both sides.
    EXPECT_NEAR(lines[2]["time"].get<double>() - crashed_at, 2.9, 0.01);
    EXPECT_EQ(waiting["IsGameOver"], false);
    EXPECT_EQ(waiting["GameOverScreen"], false);
    EXPECT_NEAR(lines[3]["time"].get<double>() - crashed_at, 3.1, 0.01);
    EXPECT_EQ(over["IsGameOver"], true);
    EXPECT_EQ(over["GameOverStatus"], "Crashed !");
    EXPECT_EQ(over["GameOverScreen"], true);

    // The best score is the run's score with its fraction cut off, and the results label shows
    // that same whole number.
    EXPECT_EQ(store["OW_HS"], static_cast<int>(over["score"].get<double>()));
    EXPECT_EQ(results["Score_Value"], std::to_string(store["OW_HS"].get<int>()));
    const int cash = results["cash"];
    EXPECT_GT(cash, 0);
    EXPECT_EQ(results["TotalEarnings_Value"], std::to_string(cash));
    // The player came in with 1000 cash, and the earnings shown are added on top.
    EXPECT_EQ(store["Cash"], 1000 + cash);
    const int run_xp = static_cast<int>(results["RunXP"].get<double>());
    EXPECT_GT(run_xp, 0);
    // From 100 of 550 a promotion needs 450 more points. Staying below that keeps rank and goal
    // unchanged, so the XP check is a plain sum.
    EXPECT_LT(run_xp, 450) << "no rank-up from 100 of 550";
    EXPECT_EQ(store["XP"], 100 + run_xp);
    EXPECT_EQ(store["Rank"], 2);
    EXPECT_EQ(store["NextRankPoints"], 550);
}

TEST(RunEndScenario, ATimedMissionGetsTenMoreSecondsFromAWatchedVideo) {
    const auto lines = play("timed_mission_extension.scenario");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0]["kind"], "ads");
    EXPECT_EQ(lines[0]["initialize_calls"], 1);
    EXPECT_TRUE(lines[0]["pending"].empty()) << "initialised and loaded";

    const auto& offer = lines[1]["fields"];
    EXPECT_EQ(offer["offerOpen"], true);
    EXPECT_EQ(offer["ReviveTxt"], "Get 10 Sec");
    EXPECT_EQ(offer["RevivePanel"], true);
    EXPECT_EQ(offer["time_scale"], 0.0);
    EXPECT_EQ(offer["tempTimer"], 0.0);
    // Kept for the comparison after the video. The world stands still while the offer is open.
    const double speed = offer["_speed"];
    EXPECT_GT(speed, 50.0);

    EXPECT_EQ(lines[2]["shows"], 1);
    // The video has been requested but its three callbacks are still waiting, in this order. The
    // braces hold three plain strings, which makes the json value an array and not an object.
    EXPECT_EQ(lines[2]["pending"], json({"opening", "user earned reward", "closed"}));

    const auto& extended = lines[3]["fields"];
    EXPECT_EQ(extended["IsGameOver"], false);
    EXPECT_EQ(extended["RevivePanel"], false);
    EXPECT_EQ(extended["time_scale"], 1.0);
    EXPECT_EQ(extended["PlayerLives"], 50);
    // The timer had run out completely, so the ten seconds of the video are all there is.
    EXPECT_NEAR(extended["tempTimer"].get<double>(), 10.0, 1e-6);
    EXPECT_NEAR(extended["_speed"].get<double>(), speed, 0.2) << "the extension keeps the speed";

    EXPECT_EQ(lines[4]["fields"]["IsGameOver"], false);
    // Each close call on the way adds its tenth of a second.
    const int close_calls =
        lines[4]["fields"]["CloseOvertakes"].get<int>() - extended["CloseOvertakes"].get<int>();
    // Nine of the ten seconds are gone by now, which leaves 1.0 plus the close calls. Two of them,
    // for instance, would make it 1.2.
    EXPECT_NEAR(lines[4]["fields"]["tempTimer"].get<double>(), 1.0 + 0.1 * close_calls, 0.05);
    const auto& end = lines[5]["fields"];
    EXPECT_EQ(end["IsGameOver"], true);
    EXPECT_EQ(end["offerOpen"], false) << "the extension is used: no second offer";
    EXPECT_EQ(end["GameOverStatus"], "Time's up!");

    // The event may stand anywhere in the list, since other events are logged during the run too.
    bool asked = false;
    for (const auto& event : lines[6]["events"]) {
        asked = asked || event["name"] == "Get_10_Sec_rewardedVideo";
    }
    EXPECT_TRUE(asked);
}
