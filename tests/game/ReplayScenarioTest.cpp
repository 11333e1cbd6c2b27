/*
 * Plays one scripted crash and checks the replay that follows it, from opening to closing. The
 * scenario's output is a list of JSON lines; those of kind "replay" are picked out and read by
 * position, so a step added to the script shifts the indexes used here. Two helpers look at all
 * recorders of one line together, since they must stand on the same frame.
 */
#include "support/ScenarioFile.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// False for an empty list too: the loop finds nothing wrong there, so the last line has to rule it
// out. The value under the key must be a boolean, as get throws on another type.
bool every_recorder(const nlohmann::json& replay, const char* key) {
    for (const auto& recorder : replay["recorders"]) {
        if (!recorder[key].get<bool>()) {
            return false;
        }
    }
    return !replay["recorders"].empty();
}

// One number for the whole line: the first recorder's frame, with the others checked against it. A
// recorder out of step is reported and the rest are still compared; at(0) throws if there are
// none.
int cursor(const nlohmann::json& replay) {
    const int first = replay["recorders"].at(0)["frame_index"];
    for (const auto& recorder : replay["recorders"]) {
        EXPECT_EQ(recorder["frame_index"], first) << recorder["object"];
    }
    return first;
}

TEST(ReplayScenario, TheCrashIsWatchedFromTenSecondsBackToTheEndAndEveryObjectReturns) {
    const auto lines = testing_support::play_scenario_file("replay_after_crash.scenario");
    const auto replays = testing_support::lines_of_kind(lines, "replay");
    // Must stop the test here, because the indexes up to 9 are read below.
    ASSERT_EQ(replays.size(), 10u);
    ASSERT_EQ(lines.front()["fields"]["LevelFailed"], 1);
    EXPECT_EQ(replays[0]["camera"]["object"], "Main Camera");

    const auto& opened = replays[0];
    EXPECT_TRUE(opened["open"].get<bool>());
    EXPECT_EQ(opened["mode"], "PLAY");
    EXPECT_EQ(opened["slider"]["max"], 600.0);
    EXPECT_EQ(cursor(opened), 0);
    EXPECT_TRUE(every_recorder(opened, "at_oldest")) << opened.dump();
    int traffic = 0;
    bool car = false;
    for (const auto& recorder : opened["recorders"]) {
        EXPECT_EQ(recorder["lenght"], 600) << recorder["object"];
        const std::string name = recorder["object"];
        traffic += name.starts_with("Traffic") ? 1 : 0;
        car = car || name.starts_with("PlayerCar");
    }
    EXPECT_TRUE(car);
    EXPECT_GT(traffic, 0);

    // 600 recorded frames have the indexes 0 to 599, so this is the last frame but one.
    EXPECT_EQ(cursor(replays[1]), 598);
    EXPECT_EQ(replays[2]["mode"], "PLAY");
    EXPECT_EQ(cursor(replays[2]), 599);
    const auto& ended = replays[3];
    EXPECT_EQ(ended["mode"], "PAUSE");
    EXPECT_EQ(ended["time_scale"], 0.0);
    EXPECT_EQ(cursor(ended), 599);
    EXPECT_TRUE(every_recorder(ended, "at_newest"));
    const auto log = testing_support::lines_of_kind(lines, "log").at(0)["lines"];
    EXPECT_NE(log.dump().find("REplay bitti"), std::string::npos);

    const auto& scrubbed = replays[4];
    EXPECT_TRUE(scrubbed["slider"]["held"].get<bool>());
    EXPECT_EQ(cursor(scrubbed), 150) << "149.5 goes to the even neighbour";
    EXPECT_FALSE(every_recorder(scrubbed, "at_newest"));
    EXPECT_EQ(replays[5]["mode"], "PLAY") << "letting go plays on";
    EXPECT_EQ(cursor(replays[5]), 151);

    EXPECT_EQ(replays[6]["camera"]["index"], 1) << "V: the roadside camera";
    EXPECT_EQ(replays[6]["camera"]["field_of_view"], 45.0) << "Z from 50";
    EXPECT_EQ(replays[7]["camera"]["field_of_view"], 50.0) << "the zoom-out button";

    // Closing put every object back where the run stood, and the rest of
    // that tick already ran on from there.
    for (const auto* closed : {&replays[8], &replays[9]}) {
        EXPECT_FALSE((*closed)["open"].get<bool>());
        EXPECT_EQ((*closed)["mode"], "RECORD");
        EXPECT_EQ((*closed)["time_scale"], 1.0);
    }
    EXPECT_EQ(cursor(replays[8]), 599);
}

} // namespace
