/*
 * Plays a first start of the game by clicks alone, from buying and an open run to a completed
 * mission, and checks the lines the scenario writes. Lines are picked by kind and then by
 * position, so the indexes below follow the order in which the scenario samples them. A sample
 * added or moved there shifts the numbers here. The money links the parts: what the first run
 * earns is credited, shown in the menu and then partly spent.
 */
#include "support/ScenarioFile.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::lines_of_kind;

} // namespace

TEST(WholeGameScenario, AFirstStartPlaysAnOpenRunAndAMissionOnlyByClicks) {
    const auto lines = testing_support::play_scenario_file("whole_game_by_clicks.scenario");
    std::vector<std::string> scenes;
    for (const auto& line : lines_of_kind(lines, "scene")) {
        scenes.push_back(line["name"]);
    }
    EXPECT_EQ(scenes,
              (std::vector<std::string>{"Garage", "MapSelector", "Level_1", "MainMenuScene",
                                        "Garage", "MapSelector", "Level_1", "Mission Selector"}));
    const auto clicks = lines_of_kind(lines, "click");
    for (const auto& click : clicks) {
        // The Snow is bought before it can be driven: its lock takes the tap.
        if (click["name"] == "Snow") {
            EXPECT_EQ(click["reason"], "covered by Snow_Lock");
        } else {
            EXPECT_TRUE(click["clicked"]) << click.dump();
        }
    }

    const auto stores = lines_of_kind(lines, "store");
    // Four samples of the saved values: after the refused buy, after the run, after the night is
    // bought and after the mission. The indexes below rely on this count.
    ASSERT_EQ(stores.size(), 4u);
    EXPECT_EQ(stores[0]["values"], json::parse(R"({"Cash":200,"Car2":0})")) << "a refused buy";
    const int after_run = stores[1]["values"]["Cash"];
    const auto components = lines_of_kind(lines, "component");
    const auto& run_choice = components[0]["fields"];
    // Whole objects are compared, so a field added to this sample in the scenario must be added
    // here too. The order of the keys does not matter.
    EXPECT_EQ(run_choice, json::parse(R"({"CarIndex":0,"MapIndex":1,"WeatherIndex":0,
                                           "NightMode":false,"ScoreMultiplier":1.0,
                                           "GameMode":1})"));
    const auto& over = components[1]["fields"];
    EXPECT_EQ(over["IsGameOver"], true);
    EXPECT_EQ(over["GameOverStatus"], "Crashed !");
    const int earned = components[2]["fields"]["cash"];
    EXPECT_GT(earned, 0);
    // What a run earns may vary, so the total is derived from the results shown and not written as
    // a number.
    EXPECT_EQ(after_run, 200 + earned) << "the results credit the run";
    EXPECT_EQ(components[3]["fields"]["Cash_txt"], std::to_string(after_run))
        << "the menu shows it";

    const auto& mission = components[4]["fields"];
    EXPECT_EQ(mission, json::parse(R"({"GameMode":3,"_MissionType":2,"TimerInSec":40.0,
                                        "OvertakesRequired":5,"CurrentLevelNo":1})"));
    EXPECT_EQ(lines_of_kind(lines, "widget")[0]["active"], true) << "the Snow is locked";
    EXPECT_EQ(stores[2]["values"]["Cash"], after_run - 300) << "the Suburb's night bought";
    EXPECT_EQ(stores[2]["values"]["Map_Weather_1"], 1);
    // The same car and map as in the first choice, but the night bought just before is on and the
    // score multiplier has gone from 1 to 2.
    EXPECT_EQ(components[5]["fields"], json::parse(R"({"CarIndex":0,"MapIndex":1,
                                                        "WeatherIndex":0,"NightMode":true,
                                                        "ScoreMultiplier":2.0})"));
    EXPECT_EQ(components[6]["fields"]["Mission_label_Text"], "Overtakes Remaining");
    EXPECT_EQ(components[6]["fields"]["MissionText"], "5");
    EXPECT_EQ(components[7]["fields"]["GameOverStatus"], "Mission Completed");
    // Completing mission 1 opens the next one, and that is saved.
    EXPECT_EQ(stores[3]["values"]["LevelsUnlocked"], 2);
}
