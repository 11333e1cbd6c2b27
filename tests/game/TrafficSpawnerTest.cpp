/*
 * Checks when the spawner creates a car, in which lane, facing which way and whether it will
 * change lane. Most tests step the spawner by hand after begin(), so the created cars neither
 * drive nor get removed and are found just where they were made. Two tests run the whole level
 * instead, to see traffic come into view and to hold it back with the brake. SpawnTimer counts
 * down to the next car, and NumberOfCarsInTrafic holds creation back once it reaches 20.
 */
#include "engine/render/Camera.hpp"
#include "support/TrafficFixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using game::TrafficSpawner;

class TrafficSpawnerTest : public traffic_testing::LevelTest {
protected:
    // The spawner is ticked by hand, one physics step per call.
    void begin(Options options = {{"mode", "one-way"}}) {
        start_quiet(options);
        // The order matters: the level must exist before its spawner is started, and the flag is
        // cleared last because no car is created as long as it is set.
        spawner().on_start();
        run().AvoidTrafficSpawning = false;
    }

    // Destroyed cars can still be listed under the parent, so they are left out. The tests take
    // the last entry as the newest car.
    std::vector<engine::GameObject*> cars() {
        std::vector<engine::GameObject*> live;
        for (auto* car : spawner().Parent->children()) {
            if (!car->is_destroyed()) {
                live.push_back(car);
            }
        }
        return live;
    }

    // Creates n cars, keeping the live count under the cap.
    std::vector<engine::GameObject*> spawn(int n) {
        std::vector<engine::GameObject*> made;
        for (int i = 0; i < n; ++i) {
            // Each round clears the count, which would otherwise stop creation at the 20th car,
            // and makes the timer due, so that one step creates exactly one car.
            run().NumberOfCarsInTrafic = 0;
            spawner().SpawnTimer = 0;
            const auto before = cars().size();
            spawner().on_fixed_update();
            EXPECT_EQ(cars().size(), before + 1);
            made.push_back(cars().back());
        }
        return made;
    }
};

TEST_F(TrafficSpawnerTest, TheIntervalQuickensWithSpeedAndEachBandStartsAtItsLowerBound) {
    begin();
    const struct {
        float speed;
        float interval;
    } bands[] = {{25, 1.36f},  {89.9f, 1.36f},  {90, 1.2f},  {119.9f, 1.2f}, {120, 1.12f},
                 {150, 0.85f}, {199.9f, 0.85f}, {200, 0.7f}, {260, 0.7f}};
    // The timer is set to the interval, not increased by it, so it can be compared directly. The
    // pairs 89.9 and 90, 119.9 and 120, 199.9 and 200 show that a bound belongs to the faster
    // band.
    for (const auto& band : bands) {
        run()._speed = band.speed;
        run().NumberOfCarsInTrafic = 0;
        spawner().SpawnTimer = 0;
        spawner().on_fixed_update();
        EXPECT_FLOAT_EQ(spawner().SpawnTimer, band.interval) << "speed " << band.speed;
        EXPECT_EQ(run().NumberOfCarsInTrafic, 1);
    }
}

// However slowly the run starts, the first car lives past the frame it was
// made in, and the player sees traffic ahead within 3 s: in front of the
// chase camera, inside its far clip and on the screen.
TEST_F(TrafficSpawnerTest, TheFirstTrafficIsInSightWithinThreeSecondsAtEveryStartSpeed) {
    const struct {
        const char* mode;
        float speed; // held; below 0 the car is left to its own start
    } starts[] = {{"one-way", -1},     {"one-way", 0},   {"one-way", 25}, {"one-way", 40},
                  {"one-way", 50},     {"one-way", 60},  {"two-way", -1}, {"two-way", 30},
                  {"time-attack", -1}, {"free-ride", 45}};
    for (const auto& s : starts) {
        SCOPED_TRACE(std::string(s.mode) + " at " + std::to_string(s.speed));
        start({{"mode", s.mode}});
        auto* camera = engine::Camera::main(world());
        ASSERT_NE(camera, nullptr);
        bool seen = false;
        int most_alive = 0;
        for (int frame = 0; frame < 3 * 60 && !seen; ++frame) {
            // Written before every frame, since the run changes its own speed as it goes.
            if (s.speed >= 0) {
                run()._speed = s.speed;
            }
            frames(1);
            for (auto* car : cars()) {
                // The x and y are pixels of a 1280 by 720 screen and z is the distance in front of
                // the camera. A car behind the camera could still give an x and y on the screen,
                // so z is checked as well.
                const glm::vec3 p = camera->world_to_screen(car->position());
                seen = seen || (p.z > 0 && p.z < camera->far_clip && p.x >= 0 && p.x <= 1280 &&
                                p.y >= 0 && p.y <= 720);
            }
            most_alive = std::max(most_alive, run().NumberOfCarsInTrafic);
        }
        EXPECT_TRUE(seen);
        EXPECT_GT(most_alive, 0) << "a car lived past its first frame";
    }
}

TEST_F(TrafficSpawnerTest, CarsAppearTheSpawningDistanceAheadInALaneOtherThanThePreviousOne) {
    begin();
    const auto made = spawn(120);
    std::vector<int> per_lane(4, 0);
    // No lane lies at 100, so the first car passes the comparison.
    float previous_x = 100;
    for (auto* car : made) {
        const glm::vec3 at = car->position();
        EXPECT_FLOAT_EQ(at.z, player().position().z + 280.0f);
        EXPECT_FLOAT_EQ(at.y, 0.0f);
        EXPECT_NE(at.x, previous_x) << "two cars in a row in one lane";
        previous_x = at.x;
        // Turns the position into a lane number: 2.5 gives (2.5 + 7.5) / 5 = 2. Rounding would
        // hide a car between two lanes, so the exact centre is checked afterwards.
        const int lane = static_cast<int>(std::lround((at.x + 7.5f) / 5.0f));
        ASSERT_TRUE(lane >= 0 && lane < 4) << at.x;
        ++per_lane[static_cast<std::size_t>(lane)];
        EXPECT_FLOAT_EQ(at.x, -7.5f + 5.0f * static_cast<float>(lane));
    }
    for (int count : per_lane) {
        EXPECT_GT(count, 10) << "every lane gets traffic";
    }
}

TEST_F(TrafficSpawnerTest, NothingIsCreatedAtTheCapAndTheStepAfterARemovalCreatesACarAtOnce) {
    begin();
    run().NumberOfCarsInTrafic = 20;
    // Five steps of 0.02 s take the timer from 0.01 to -0.09. It stays overdue at the cap, which
    // is why the first step with room creates a car, and the overdue time is not carried into the
    // next interval.
    spawner().SpawnTimer = 0.01f;
    for (int step = 0; step < 5; ++step) {
        spawner().on_fixed_update();
    }
    EXPECT_TRUE(cars().empty());
    EXPECT_NEAR(spawner().SpawnTimer, 0.01f - 5 * 0.02f, 1e-5f) << "the timer keeps running";

    run().NumberOfCarsInTrafic = 19;
    spawner().on_fixed_update();
    EXPECT_EQ(cars().size(), 1u);
    EXPECT_EQ(run().NumberOfCarsInTrafic, 20);
    EXPECT_FLOAT_EQ(spawner().SpawnTimer, 1.36f);
}

TEST_F(TrafficSpawnerTest, NothingIsCreatedAfterTheRunIsOver) {
    begin();
    run().IsGameOver = true;
    // The timer is due, so only the end of the run can hold the car back. Unlike at the cap the
    // timer stands still, which shows that the step ends before counting down.
    spawner().SpawnTimer = 0;
    spawner().on_fixed_update();
    EXPECT_TRUE(cars().empty());
    EXPECT_FLOAT_EQ(spawner().SpawnTimer, 0.0f);
}

TEST_F(TrafficSpawnerTest, EveryFifthToEighthCarChangesLaneInTheOneWayModes) {
    for (const char* mode : {"one-way", "time-attack"}) {
        SCOPED_TRACE(mode);
        begin({{"mode", mode}});
        ASSERT_EQ(spawner().specialTrafficRandomNumber, 5);
        const auto made = spawn(80);
        std::vector<int> changers;
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (lane_change(*made[i]).enabled()) {
                // Numbered from 1, so the first changer is car 5, as specialTrafficRandomNumber
                // says at the start.
                changers.push_back(static_cast<int>(i) + 1);
            }
        }
        // Even with the widest gap of 8 the changers are 5, 13 and so on up to 77, which makes ten
        // of 80 cars. The check also keeps front() off an empty list.
        ASSERT_GE(changers.size(), 9u);
        EXPECT_EQ(changers.front(), 5);
        std::vector<int> gaps;
        for (std::size_t i = 1; i < changers.size(); ++i) {
            const int gap = changers[i] - changers[i - 1];
            EXPECT_GE(gap, 5);
            EXPECT_LE(gap, 8);
            gaps.push_back(gap);
        }
        EXPECT_NE(std::count(gaps.begin(), gaps.end(), gaps.front()),
                  static_cast<long>(gaps.size()))
            << "the spacing is drawn anew each time";
    }
}

TEST_F(TrafficSpawnerTest, TwoWayCarsOnTheLeftHalfFaceThePlayerAndNoneChangesLane) {
    begin({{"mode", "two-way"}});
    // 30 cars would include several lane changers in the one-way modes, where the gap is 8 at
    // most.
    const auto made = spawn(30);
    for (auto* car : made) {
        const float x = car->position().x;
        EXPECT_NEAR(car->forward().z, x < 0 ? -1.0f : 1.0f, 1e-5f) << "x " << x;
        EXPECT_FALSE(lane_change(*car).enabled());
    }
}

TEST_F(TrafficSpawnerTest, ASingleLaneEntryTakesEveryCarAndLeavesThePreviousLaneUnset) {
    begin();
    // With one entry there is no other lane to switch to, so the rule against using a lane twice
    // in a row cannot apply. PreviousXIndex keeps its -1 and no lane is remembered.
    spawner().RandomXPoints = {2.5f};
    for (auto* car : spawn(6)) {
        EXPECT_FLOAT_EQ(car->position().x, 2.5f);
    }
    EXPECT_EQ(field<int>(spawner(), "PreviousXIndex"), -1);
}

TEST_F(TrafficSpawnerTest, WithoutTemplatesOrLanesNothingIsPlacedAndNothingIsCounted) {
    begin();
    auto templates = spawner().TrafficTemplates;
    spawner().TrafficTemplates.clear();
    spawner().on_fixed_update();
    // The templates come back before the lanes are emptied, so that each step lacks one thing
    // only. The timer is made due again for the second step.
    spawner().TrafficTemplates = templates;
    spawner().RandomXPoints.clear();
    spawner().SpawnTimer = 0;
    spawner().on_fixed_update();
    EXPECT_TRUE(cars().empty());
    EXPECT_EQ(run().NumberOfCarsInTrafic, 0);
}

TEST_F(TrafficSpawnerTest, HoldingBrakeStopsNewTrafficUntilItIsReleased) {
    start({{"mode", "one-way"}, {"control", "buttons"}});
    frames(1);
    run().ToggleAcceleration(true);
    frames(240);
    ASSERT_FALSE(cars().empty()) << "traffic comes while driving";
    run().ToggleAcceleration(false);
    run().ToggleBrake(true);
    // Lets the brake reach the run state before the newest car is noted, as a car might still be
    // created until then.
    frames(2);
    const auto newest = cars().back()->id();
    frames(240);
    EXPECT_TRUE(run().AvoidTrafficSpawning);
    EXPECT_EQ(cars().back()->id(), newest) << "no car while braking";
    EXPECT_LT(spawner().SpawnTimer, -3.0f);
    // The timer ran on during the braking and is long overdue. After the release it is set to
    // 1.36, and even two further steps of 0.02 leave 1.32, above the bound checked below.
    run().ToggleBrake(false);
    // The release reaches the run state in the frame's update, after its
    // physics step; a physics step falls in every second frame at least.
    frames(3);
    // (Created at once, and at this crawl at once gone again: it is more
    // than 270 m ahead of a player slower than its pace + 10.)
    EXPECT_GT(spawner().SpawnTimer, 1.3f) << "the overdue car comes at once";
}

TEST_F(TrafficSpawnerTest, TheTwoWayModeResetsTheDensityWhichChangesNothing) {
    // The density is static and outlives the level, so 30 is still there after a one-way start.
    // Only the two-way start writes 70 over it.
    TrafficSpawner::TrafficDensity = 30;
    begin({{"mode", "one-way"}});
    EXPECT_EQ(TrafficSpawner::TrafficDensity, 30);
    begin({{"mode", "two-way"}});
    EXPECT_EQ(TrafficSpawner::TrafficDensity, 70);
}

} // namespace
