/*
 * Plays a scenario file and checks the JSON lines it gives back: the speed a held accelerator
 * settles at, the score per frame and the distance covered in a second.
 */
#include "support/ScenarioFile.hpp"

#include <gtest/gtest.h>

namespace {

const nlohmann::json& fields_of(const std::vector<nlohmann::json>& lines, std::size_t index) {
    return lines.at(index)["fields"];
}

} // namespace

TEST(RunScenario, HoldingAccelerateOnSnowAtNightSettlesJustAboveTopSpeed) {
    const auto lines = testing_support::play_scenario_file("run_accelerate_snow_night.scenario");
    ASSERT_EQ(lines.size(), 10u);
    // Lines: start (run, car), at 18 s, one frame later, one second later, session, events.
    EXPECT_EQ(fields_of(lines, 0)["MaxSpeed"], 105);
    // Run and car lines take turns, so each even index up to 6 is a run sample and the odd one
    // after it is the car at the same moment.
    const auto& at18 = fields_of(lines, 2);
    const auto& next = fields_of(lines, 4);
    const auto& second = fields_of(lines, 6);
    for (const auto* sample : {&at18, &next, &second}) {
        const float speed = (*sample)["_speed"].get<float>();
        EXPECT_GT(speed, 105.95f);
        EXPECT_LE(speed, 106.1f + 1e-4f);
    }
    EXPECT_NEAR(next["score"].get<float>() - at18["score"].get<float>(), 2 * 2.8f, 1e-3f)
        << "twice the multiplier per frame above speed 100";

    const float z_next = fields_of(lines, 5)["position"][2].get<float>();
    const float z_second = fields_of(lines, 7)["position"][2].get<float>();
    const float speed = next["_speed"].get<float>();
    // At a speed of 106 this comes to about 62.6 m.
    EXPECT_NEAR(z_second - z_next, speed * 1.3f / 2.2f, 0.2f) << "metres in one second";
    const std::string shown = fields_of(lines, 7)["SpeedText"];
    // The speed settles on either side of 106, so both whole numbers are right.
    EXPECT_TRUE(shown == "105" || shown == "106") << shown;
    EXPECT_EQ(fields_of(lines, 8)["ScoreMultiplier"].get<float>(), 2.8f);
}
