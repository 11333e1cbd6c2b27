/*
 * Plays whole scenario files through the menus and a run, then checks the JSON records they leave.
 * lines_of_kind picks the records of one kind, and the tests address them by position, so the
 * expectations depend on the order of the steps in the scenario file. A step added there that
 * writes a record of the same kind shifts the indices used here.
 */
#include "support/ScenarioFile.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::lines_of_kind;

} // namespace

TEST(MenuScenario, AFirstStartClicksThroughTheMenusSettingsAndModes) {
    const auto lines = testing_support::play_scenario_file("menus_from_first_start.scenario");
    const auto scenes = lines_of_kind(lines, "scene");
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[0]["name"], "MainMenuScene");
    EXPECT_EQ(scenes[1]["name"], "GameModeSelection");
    EXPECT_EQ(scenes[2]["name"], "MainMenuScene");
    EXPECT_EQ(scenes[3]["name"], "Mission Selector");

    // A click that missed would upset the later records too, so each one is checked first and
    // printed whole when it fails.
    for (const auto& click : lines_of_kind(lines, "click")) {
        EXPECT_TRUE(click["clicked"]) << click.dump();
    }
    const auto stores = lines_of_kind(lines, "store");
    ASSERT_EQ(stores.size(), 2u);
    // The whole object is compared, so a key added to these stored values fails here as well.
    EXPECT_EQ(stores[0]["values"], json::parse(R"({"Rank":1,"XP":0,"NextRankPoints":500,"Cash":200,
                              "LevelsUnlocked":1,"music":0.5,"sound":0.5})"));
    EXPECT_NEAR(stores[1]["values"]["music"].get<double>(), 0.3, 1e-6) << "stored while dragged";

    const auto menus = lines_of_kind(lines, "component");
    const auto& header = menus[0]["fields"];
    // The labels hold text, so the stored numbers 1 and 200 are expected as strings, while the
    // fill is a number.
    EXPECT_EQ(header["Player_Rank_txt"], "1");
    EXPECT_EQ(header["Cash_txt"], "200");
    EXPECT_EQ(header["Player_XP_FillImage"], 0.0);
    const auto& settings = menus[1]["fields"];
    EXPECT_EQ(settings["SettingsFlag"], true);
    EXPECT_NEAR(settings["MusicFillImage"].get<double>(), 0.3, 1e-6);
    EXPECT_EQ(menus[2]["fields"]["SettingsFlag"], false) << "DONE closed the panel";

    // One-way, two-way, time attack, free ride, story.
    const json modes[] = {
        {{"GameMode", 1}, {"_MissionType", 0}, {"TimerInSec", 1.0}},
        {{"GameMode", 2}, {"_MissionType", 0}, {"TimerInSec", 1.0}},
        {{"GameMode", 3}, {"_MissionType", 5}, {"TimerInSec", 60.0}},
        {{"GameMode", 1}, {"_MissionType", 0}, {"TimerInSec", 60.0}},
        {{"GameMode", 1}, {"_MissionType", 0}, {"TimerInSec", 60.0}},
    };
    for (std::size_t i = 0; i < std::size(modes); ++i) {
        // Records 0 to 2 are the header and the settings panel open and closed, so the five modes
        // take records 3 to 7.
        EXPECT_EQ(menus[3 + i]["fields"], modes[i]) << "mode " << i;
    }
    const auto events = lines_of_kind(lines, "events").front()["events"];
    std::vector<std::string> names;
    for (const auto& event : events) {
        names.push_back(event["name"]);
    }
    // Five modes were chosen but only four left an event: the story adds none.
    EXPECT_EQ(names, (std::vector<std::string>{"MoreGames", "Mode_OneWay", "Mode_TwoWay",
                                               "Mode_TimeAttack", "Mode_Free"}));

    // The mission screen's two records are the last ones, so they are counted from the end.
    const auto& mission_header = menus[menus.size() - 2]["fields"];
    EXPECT_EQ(mission_header["Cash_txt"], "200");
    EXPECT_EQ(mission_header["Player_Rank_txt"], "1");
    const auto& missions = menus.back()["fields"];
    EXPECT_EQ(missions["UnlockedLevels"], 1);
    EXPECT_EQ(missions["PlayButton"], true) << "mission 1 selected by itself";
    const auto widgets = lines_of_kind(lines, "widget");
    EXPECT_EQ(widgets[widgets.size() - 2]["interactable"], true) << "Level_1";
    EXPECT_EQ(widgets.back()["interactable"], false) << "Level_2";
}

TEST(MenuScenario, SevenMissionsOpenSelectTheSeventhATenthOfASecondAfterEntry) {
    const auto lines = testing_support::play_scenario_file("missions_seven_unlocked.scenario");
    const auto widgets = lines_of_kind(lines, "widget");
    ASSERT_EQ(widgets.size(), 3u);
    EXPECT_EQ(widgets[0]["interactable"], true) << "Level_7";
    EXPECT_EQ(widgets[1]["interactable"], false) << "Level_8";
    EXPECT_EQ(widgets[2]["interactable"], true) << "PlayButton";

    const auto components = lines_of_kind(lines, "component");
    ASSERT_EQ(components.size(), 3u);
    // Two records of the same screen show its two steps: on entry mission 7 is highlighted but has
    // no text yet, and the later record has it selected with its text.
    const auto& entry = components[0]["fields"];
    EXPECT_EQ(entry["InstructionText"], "") << "nothing selected on entry";
    EXPECT_EQ(entry["anim"], "Level_7/AnimationController") << "the newest one highlighted";
    const auto& later = components[1]["fields"];
    EXPECT_EQ(later["InstructionText"], "Cover <color='cyan'>2.5 KM</color> <color='orange'>"
                                        "Distance</color> in <color='cyan'>65 sec</color>");
    // The session must agree with the text on the screen: 2.5 km in 65 seconds.
    EXPECT_EQ(components[2]["fields"],
              json::parse(R"({"GameMode":3,"_MissionType":3,"TimerInSec":65.0,
                              "TargetDistanceInKM":2.5,"CurrentLevelNo":7})"));
    const auto events = lines_of_kind(lines, "events").front()["events"];
    ASSERT_EQ(events.size(), 1u);
    // The 3 is the _MissionType of the record above, not the mission's number, which is 7.
    EXPECT_EQ(events[0]["name"], "Level_3") << "the event follows the mission's type";
}

TEST(MenuScenario, ThePausePanelCoversTheDrivingControlsUntilResumed) {
    const auto lines = testing_support::play_scenario_file("pause_by_finger.scenario");
    const auto clicks = lines_of_kind(lines, "click");
    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks[0]["clicked"], true) << "pause";
    // A refused click carries the reason, which shows that the panel stopped it and not a missing
    // or disabled pedal.
    EXPECT_EQ(clicks[1]["reason"], "covered by PausePanel") << "the pedal under the panel";
    EXPECT_EQ(clicks[2]["reason"], "not interactable") << "tilt is already the steering";
    EXPECT_EQ(clicks[3]["clicked"], true) << "resume, by its path";
    const auto widgets = lines_of_kind(lines, "widget");
    EXPECT_EQ(widgets.front()["active"], true);
    EXPECT_EQ(widgets.back()["active"], false) << "the panel goes once resumed";
    const auto events = lines_of_kind(lines, "events").front()["events"];
    // The pause is still the last event after the resume, so resuming records none of its own.
    EXPECT_EQ(events.back()["name"], "GamePlay_Pause");
}
