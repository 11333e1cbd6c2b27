/*
 * Steps the player's car over a cleared road and checks the frame-by-frame rules for its speed,
 * its boost tank and its resets. Input goes in through the game manager's toggles or fields,
 * PlayerMovement turns it into motion during the next frame, and the tests read the speed back
 * from the manager. Each test clears the road right after start() and steps one frame before it
 * sets values of its own, because that first frame lifts the speed to the coasting floor of 25.
 */
#include "engine/animation/AnimationController.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/vehicle/PlayerMovement.hpp"
#include "support/RunFixture.hpp"

using testing_support::RunFixture;

class PlayerSpeed : public RunFixture {
protected:
    game::PlayerMovement& movement() { return *car().get_component<game::PlayerMovement>(); }
    // Each frame is stepped before the speed is recorded, so entry 0 is the speed one frame after
    // the call and the starting value is not in the list.
    std::vector<float> speeds(int count) {
        std::vector<float> seen;
        for (int i = 0; i < count; ++i) {
            frames(1);
            seen.push_back(run()._speed);
        }
        return seen;
    }
};

TEST_F(PlayerSpeed, TimedRunStartsAtZeroAndCoastsUpTo25) {
    start({{"mode", "time-attack"}});
    empty_road();
    EXPECT_FLOAT_EQ(run()._speed, 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(run()._speed, 25.0f) << "the coasting floor lifts it";

    // While the gas is held the floor of 25 does not apply: from 0 the car gains 0.3 a frame and
    // is at 0.9 after three.
    run()._speed = 0;
    run().ToggleAcceleration(true);
    const auto seen = speeds(3);
    EXPECT_NEAR(seen[0], 0.3f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.9f, 1e-5f);
}

TEST_F(PlayerSpeed, BrakingStopsBelow24AndReleaseLiftsBackTo25) {
    start();
    empty_road();
    frames(1);
    ASSERT_FLOAT_EQ(run()._speed, 25.0f);
    run().ToggleBrake(true);
    // The brake takes 0.5 a frame: 24.5, 24, 23.5. At exactly 24 it still works, so the speed
    // comes to rest at 23.5 and the last three frames change nothing.
    const auto seen = speeds(6);
    EXPECT_FLOAT_EQ(seen[0], 24.5f);
    EXPECT_FLOAT_EQ(seen[2], 23.5f);
    EXPECT_FLOAT_EQ(seen[5], 23.5f) << "below 24 the brake does nothing";
    EXPECT_TRUE(run().AvoidTrafficSpawning);
    // Both controls are held now, and the result is 23.5 + 0.3 = 23.8.
    run().ToggleAcceleration(true);
    frames(1);
    EXPECT_NEAR(run()._speed, 23.8f, 1e-4f) << "below 24 accelerate wins over brake";
    run().ToggleAcceleration(false);
    run().ToggleBrake(false);
    frames(1);
    EXPECT_FLOAT_EQ(run()._speed, 25.0f);
}

TEST_F(PlayerSpeed, FullBoostLasts67FramesThenAnEmptyTankHoldsTheSpeed) {
    start();
    empty_road();
    frames(1);
    run()._speed = 50;
    run().ToggleNOS(true);
    // Boosting burns 0.75 a frame from a tank of 50. After 66 frames 0.5 is left, which still
    // allows one more, so the 67th frame ends at -0.25: the tank may finish slightly below zero.
    int boosting = 0;
    float last = run()._speed;
    for (int i = 0; i < 80; ++i) {
        frames(1);
        if (run()._speed > last) {
            ++boosting;
        }
        last = run()._speed;
    }
    EXPECT_EQ(boosting, 67);
    EXPECT_NEAR(run().NOS_Available, -0.25f, 1e-3f);
    EXPECT_NEAR(last, 50.0f + 67 * 0.5f, 1e-2f) << "0.3 of boost plus the 0.2 left in the pedal";
    EXPECT_FALSE(movement().NOS_obj->active_self());
    // The boost control has not been released, and that is what keeps the car from coasting down
    // here.
    frames(10);
    EXPECT_FLOAT_EQ(run()._speed, last) << "an empty tank neither boosts nor coasts";
}

TEST_F(PlayerSpeed, AcceleratingHoversJustAboveTopSpeed) {
    start();
    empty_road();
    frames(1);
    run().ToggleAcceleration(true);
    // At 0.3 a frame, the climb from 25 to 106 would take 270 frames. The 1800 here leave plenty
    // of time to settle.
    frames(60 * 30);
    float low = 1e9f;
    float high = 0;
    // The speed does not rest on one value at the top: the gas lifts it slightly over, then it
    // sinks until the gas works again. Two seconds of samples catch both ends of that swing.
    for (float s : speeds(120)) {
        low = std::min(low, s);
        high = std::max(high, s);
    }
    EXPECT_GT(low, 105.95f);
    EXPECT_LE(high, 106.1f + 1e-4f);

    // After a boost above it, the pedal brings the speed down 0.05 a frame.
    run()._speed = 120;
    // Two neighbouring samples give the loss per frame, whatever the frame before them did to the
    // speed.
    const auto seen = speeds(2);
    EXPECT_NEAR(seen[0] - seen[1], 0.05f, 1e-4f);
    run().ToggleAcceleration(false);
    const auto coasting = speeds(2);
    EXPECT_NEAR(coasting[0] - coasting[1], 0.15f, 1e-4f) << "coasting at or above top speed";
}

TEST_F(PlayerSpeed, SpeedometerTruncatesAndDistanceShowsKilometres) {
    start();
    empty_road();
    frames(1);
    run()._speed = 104.97f;
    // Called directly, so that the text is made from exactly 104.97 before a frame can change it.
    // Rounding would show 105.
    movement().SpeedCalculator();
    EXPECT_EQ(movement().SpeedText->text, "104");
    // With the short way driven in this frame the car is at about 1.53 km.
    car().set_position({0, 0, 1530});
    frames(1);
    EXPECT_EQ(movement().DistanceText->text, "1.5");
}

TEST_F(PlayerSpeed, ForwardDisplacementFollowsSpeedAndSteering) {
    start({{"control", "buttons"}});
    empty_road();
    frames(1);
    const glm::vec3 start_at = car().position();
    for (int i = 0; i < 60; ++i) {
        run()._speed = 100; // coasting takes 0.05 before the car moves
        run().RotationValue = 6;
        frames(1);
    }
    // Over the 60 frames, 99.95 * 1.3 / 2.2 comes to about 59.06 m.
    const glm::vec3 moved = car().position() - start_at;
    EXPECT_NEAR(moved.z, 99.95f * 1.3f / 2.2f, 0.05f) << "metres in one second";
    EXPECT_GT(moved.x, 0.0f) << "a positive steering value slides to the right";
}

TEST_F(PlayerSpeed, OffRoadResetPutsTheCarBackWithoutTheAnimation) {
    start();
    empty_road();
    frames(1);
    // The tank is set to a value that the reset must replace, 10 becoming 50. The distance must
    // survive, so z is expected to stay beyond 500.
    run()._speed = 90;
    run().NOS_Available = 10;
    car().set_position({9.5f, 0, 500});
    frames(1);
    const auto p = car().position();
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_NEAR(p.y, 0.04f, 1e-5f);
    EXPECT_GT(p.z, 500.0f);
    EXPECT_FLOAT_EQ(run().NOS_Available, 50.0f);
    auto* animation = car().get_component<engine::AnimationController>();
    // The controller is put in the CarReset state but left switched off, so nothing plays. The
    // revive reset is the one that enables it.
    EXPECT_FALSE(animation->enabled());
    EXPECT_EQ(animation->current_state(), "CarReset");
}

TEST_F(PlayerSpeed, ReviveResetDrivesOnFromLane2WithTheAnimation) {
    start();
    empty_road();
    frames(1);
    // This flag is static and so belongs to no single run. It is raised here, as after a crash, to
    // show that the reset lowers it.
    game::cameraMovement::lookToPlayer = true;
    // ReduceLive works as a request: the next frame carries out the reset and clears the flag.
    run().ReduceLive = true;
    car().set_position({-4, 0, 700});
    frames(1);
    EXPECT_FALSE(run().ReduceLive);
    EXPECT_FALSE(game::cameraMovement::lookToPlayer);
    EXPECT_FLOAT_EQ(car().position().x, 2.5f);
    EXPECT_FLOAT_EQ(car().position().y, 0.0f) << "on the road, where the scene put the car";
    auto* animation = car().get_component<engine::AnimationController>();
    EXPECT_TRUE(animation->enabled());
    frames(4 * 60 + 2);
    EXPECT_FALSE(animation->enabled()) << "disabled 4 s later";
}

// The car set-up clears the control flags, but a finger still on a control
// keeps holding it: no need to lift it and press again.
TEST_F(PlayerSpeed, ControlsHeldThroughAResetStayHeld) {
    enum class Reset { Revive, OffRoad };
    using Toggle = void (game::GameManager::*)(bool);
    const struct {
        Toggle control;
        bool game::GameManager::*flag;
        Reset reset;
        bool released_before;
    } cases[] = {
        {&game::GameManager::ToggleAcceleration, &game::GameManager::Acceleration, Reset::Revive,
         false},
        {&game::GameManager::ToggleAcceleration, &game::GameManager::Acceleration, Reset::OffRoad,
         false},
        {&game::GameManager::ToggleBrake, &game::GameManager::Brake, Reset::Revive, false},
        {&game::GameManager::ToggleNOS, &game::GameManager::NOS, Reset::Revive, false},
        {&game::GameManager::ToggleLeft, &game::GameManager::Left, Reset::OffRoad, false},
        {&game::GameManager::ToggleAcceleration, &game::GameManager::Acceleration, Reset::Revive,
         true},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        start();
        empty_road();
        frames(1);
        (run().*c.control)(true);
        if (c.released_before) {
            (run().*c.control)(false);
        }
        frames(5);
        if (c.reset == Reset::Revive) {
            run().ReduceLive = true;
        } else {
            // Only x leaves the road. Keeping z avoids mixing the reset with a jump along the
            // track.
            car().set_position({9.5f, 0, car().position().z});
        }
        frames(1);
        // The flag must match the finger, not the reset. The case released beforehand is the
        // counter-check: a control already let go must not come back on.
        EXPECT_EQ(run().*c.flag, !c.released_before);
    }
}

TEST_F(PlayerSpeed, HeldGasAfterAReviveSpeedsTheCarUp) {
    start();
    empty_road();
    frames(1);
    run().ToggleAcceleration(true);
    frames(30);
    run().ReduceLive = true;
    frames(1);
    // The baseline is taken after the reset, so the speed it leaves the car with does not matter.
    // Ten frames of gas then add 3.
    const float after_reset = run()._speed;
    frames(10);
    EXPECT_NEAR(run()._speed - after_reset, 10 * 0.3f, 1e-3f);
}

TEST_F(PlayerSpeed, RunOverStopsTheCar) {
    start();
    empty_road();
    frames(1);
    run().IsGameOver = true;
    // Read before any further frame, so even the first one after the end of the run must not move
    // the car.
    const float z = car().position().z;
    frames(3);
    EXPECT_FLOAT_EQ(run()._speed, 0.0f);
    EXPECT_EQ(run().MaxSpeed, 0);
    EXPECT_FLOAT_EQ(car().position().z, z);
}
