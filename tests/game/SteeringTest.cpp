/*
 * Steers a car on a quiet road one frame at a time and compares RotationValue, the heading and the
 * blocked sides with numbers worked out by hand. begin() has to come first, because it starts the
 * run and checks the force of 3 that the step sizes rest on. A test then presses a button, sets a
 * tilt or writes the run's state, lets frames pass and reads the result. That state is shared with
 * the car, so a value written here is where its next frame starts from.
 */
#include "game/vehicle/PlayerMovement.hpp"
#include "game/vehicle/TiltLevel.hpp"
#include "support/TrafficFixture.hpp"

#include <cmath>
#include <vector>

namespace {

class SteeringTest : public traffic_testing::LevelTest {
protected:
    void begin(const char* control, const char* mode = "one-way") {
        start_quiet({{"mode", mode}, {"control", control}, {"car", "0"}});
        ASSERT_EQ(run().RotationForce, 3);
    }
    float value() { return run().RotationValue; }
    // The steering value after each of n frames.
    std::vector<float> values(int n) {
        std::vector<float> seen;
        for (int i = 0; i < n; ++i) {
            frames(1);
            seen.push_back(value());
        }
        return seen;
    }
    game::PlayerMovement& car_movement() { return *player().get_component<game::PlayerMovement>(); }
    void tilt(float x) { platform->input().set_acceleration({x, 0, -1}); }
    // Degrees from +z towards +x: 0 is straight ahead and a turn to the right is positive, the
    // same sign as the steering value.
    float heading() {
        const glm::vec3 f = player().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(SteeringTest, AHeldButtonBuildsUpPastTheLimitThenReleasingReturnsAndSnapsToZero) {
    begin("buttons");
    run().ToggleRight(true);
    const auto up = values(70);
    // After 66 frames the value is 19.8, so one more step of 0.3 still goes in and gives 20.1.
    // From there frames 68 to 70 add nothing.
    for (int i = 0; i < 67; ++i) {
        EXPECT_NEAR(up[static_cast<std::size_t>(i)], 0.3f * static_cast<float>(i + 1), 1e-3f);
    }
    EXPECT_NEAR(up[66], 20.1f, 1e-3f) << "overshoots by less than one step";
    EXPECT_NEAR(up[69], 20.1f, 1e-3f) << "and stays there";

    run().ToggleRight(false);
    const auto back = values(30);
    // back[25] is 0.6, the last value on the slope. Another full step would cross zero to -0.15,
    // so frame 27 sets 0 instead.
    for (int i = 0; i < 26; ++i) {
        EXPECT_NEAR(back[static_cast<std::size_t>(i)], 20.1f - 0.75f * static_cast<float>(i + 1),
                    1e-3f);
    }
    // 20.1 - 26 * 0.75 = 0.6 is within the snap band.
    EXPECT_FLOAT_EQ(back[26], 0.0f);
    EXPECT_FLOAT_EQ(back[29], 0.0f);
}

TEST_F(SteeringTest, CounterSteeringReversesThreeTimesAsFast) {
    begin("buttons");
    run().RotationValue = 6;
    run().ToggleLeft(true);
    const auto seen = values(25);
    // Six steps of 0.9 leave 0.6, still to the right, so the seventh step is a fast one too and
    // carries the value across zero.
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(seen[static_cast<std::size_t>(i)], 6 - 0.9f * static_cast<float>(i + 1), 1e-3f);
    }
    // 6 - 7 * 0.9 = -0.3: now below zero, it goes on a third as fast.
    for (int i = 7; i < 25; ++i) {
        EXPECT_NEAR(seen[static_cast<std::size_t>(i)], -0.3f - 0.3f * static_cast<float>(i - 6),
                    1e-3f);
    }
}

TEST_F(SteeringTest, TheHeadingAndBodyRollFollowLastFramesValue) {
    begin("buttons");
    run().ToggleRight(true);
    frames(30);
    const float before = value();
    // The car turns by the value from before this frame's step, so the heading belongs to 9.0 and
    // not to 9.3. With s at 1/60 that is 9 / 60 * 30 = 4.5 degrees.
    frames(1);
    const float s = world().time().smooth_delta_time;
    EXPECT_NEAR(heading(), before * s * 30, 1e-3f);
    const glm::quat roll = car_movement().body->local_rotation();
    // Where the body's up vector ends gives the roll about z; x is negated because a positive roll
    // leans it towards -x.
    const glm::vec3 tilted_up = roll * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::degrees(std::atan2(-tilted_up.x, tilted_up.y)), -10 * before * s, 1e-3f);
}

TEST_F(SteeringTest, BothButtonsLeftWinsAndABlockedSideIsReleasedByTheOtherButton) {
    begin("buttons");
    run().ToggleLeft(true);
    run().ToggleRight(true);
    frames(3);
    EXPECT_NEAR(value(), -0.9f, 1e-4f) << "left wins";

    run().RotationValue = 0;
    run().CanGoLeft = false;
    frames(1);
    EXPECT_NEAR(value(), 0.3f, 1e-4f) << "the right button steers for one frame";
    EXPECT_TRUE(run().CanGoLeft);
    frames(1);
    // The value is at 0.3, to the right, so left counter-steers with the triple step: 0.3 - 0.9 =
    // -0.6.
    EXPECT_NEAR(value(), 0.3f - 0.9f, 1e-4f) << "then left wins again";

    run().ToggleRight(false);
    run().RotationValue = 0;
    run().CanGoLeft = false;
    frames(5);
    EXPECT_FLOAT_EQ(value(), 0.0f) << "holding towards the block does nothing";
    EXPECT_FALSE(run().CanGoLeft);
}

TEST_F(SteeringTest, TiltIsClampedHasADeadZoneAndFollowsThePhoneDirectly) {
    begin("tilt");
    // A reading is cut to at most 0.5 either way, so 0.7 gives 0.5 * 10 * 3 = 15. 0.0099 counts as
    // 0, while 0.02 gives its full 0.6, with nothing taken off for the dead zone. One frame is
    // enough even from 15 to -15, as tilt has no build-up.
    const struct {
        float reading;
        float steering; // TiltX * 10 * RotationForce
    } readings[] = {{0.7f, 15},   {-0.7f, -15},  {0.5f, 15},    {0.25f, 7.5f},
                    {0.0099f, 0}, {-0.0099f, 0}, {0.02f, 0.6f}, {-0.3f, -9}};
    for (const auto& r : readings) {
        tilt(r.reading);
        frames(1);
        EXPECT_NEAR(value(), r.steering, 1e-4f) << r.reading;
        EXPECT_NEAR(car_movement().TiltX, r.steering / 30, 1e-6f);
    }
}

TEST_F(SteeringTest, TiltSteersFromTheLevelThePlayerSetAndADamagedLevelReadsFlat) {
    begin("tilt");
    auto& store = platform->store();
    auto& input = platform->input();
    // What stands in for a sensor is level by itself: nothing is taken.
    tilt(0.25f);
    run().SetTiltLevel();
    EXPECT_FALSE(store.has_key(game::TiltLevel::key));

    input.set_tilt_sensor(true);
    run().SetTiltLevel();
    EXPECT_FLOAT_EQ(store.get_float(game::TiltLevel::key), 0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(value(), 0.0f) << "held as when the level was set: straight on";
    tilt(0.5f);
    frames(1);
    EXPECT_NEAR(value(), 7.5f, 1e-4f);

    // No phone held to drive straight reads this far over: the level stays.
    tilt(0.9f);
    run().SetTiltLevel();
    EXPECT_FLOAT_EQ(store.get_float(game::TiltLevel::key), 0.25f);

    // With the level taken as 0, a reading of 0.25 gives 7.5. Used as they stand, 3 would steer
    // hard left, -0.75 hard right, and the NaN would spread into the value.
    for (float damaged : {std::nanf(""), 3.0f, -0.75f}) {
        store.set_float(game::TiltLevel::key, damaged);
        tilt(0.25f);
        frames(1);
        EXPECT_NEAR(value(), 7.5f, 1e-4f) << damaged << " reads as flat";
    }
}

TEST_F(SteeringTest, TiltThatNothingCanGiveSteersByTheButtons) {
    begin("tilt");
    platform->input().set_tilt_stand_in(false);
    tilt(0.5f);
    run().ToggleRight(true);
    const auto seen = values(3);
    EXPECT_NEAR(seen[2], 0.9f, 1e-3f) << "the button's build-up, not the tilt's";
    run().ToggleRight(false);
}

TEST_F(SteeringTest, TiltingTowardsABlockedSideStaysStraightAndOtherTiltReleasesIt) {
    begin("tilt");
    tilt(0.3f);
    frames(20);
    ASSERT_GT(heading(), 0.5f);
    run().CanGoRight = false;
    frames(1);
    EXPECT_FLOAT_EQ(value(), 0.0f);
    EXPECT_NEAR(heading(), 0.0f, 1e-4f) << "snaps straight";
    EXPECT_FLOAT_EQ(field<float>(car_movement(), "TiltSmoothness"), 1.0f);
    EXPECT_FALSE(run().CanGoRight);

    tilt(0.0f);
    frames(1);
    EXPECT_TRUE(run().CanGoRight) << "level releases the block";
    EXPECT_NEAR(field<float>(car_movement(), "TiltSmoothness"), world().time().delta_time * 5,
                1e-6f);

    // Both sides are blocked, and the tilt to the left meets its own block first. The right block
    // stays for this frame, although the tilt points away from it.
    run().CanGoLeft = false;
    run().CanGoRight = false;
    tilt(-0.2f);
    frames(1);
    EXPECT_FLOAT_EQ(value(), 0.0f) << "the left block first";
    EXPECT_FALSE(run().CanGoRight) << "one block a frame";
    // Tilting right now frees the left side and steers by 0.2 * 30 = 6 in the same frame; the
    // right block holds the car straight a frame later.
    tilt(0.2f);
    frames(1);
    EXPECT_TRUE(run().CanGoLeft);
    EXPECT_FALSE(run().CanGoRight);
    EXPECT_NEAR(value(), 6.0f, 1e-4f) << "the right block waits for the next frame";
    frames(1);
    EXPECT_FLOAT_EQ(value(), 0.0f);
    EXPECT_FALSE(run().CanGoRight);
}

TEST_F(SteeringTest, TheHornAsksTheFirstCarWithin40MetresAheadToChangeLane) {
    begin("buttons");
    const float x = player().position().x;
    auto& near = place(1, x, 20);
    auto& behind_it = place(4, x, 35);
    auto& beside = place(1, x + 2.5f, 10);
    frames(1);
    movement(near).ZSpeed = movement(behind_it).ZSpeed = movement(beside).ZSpeed = 30;
    auto* lights = car_movement().HornLights.get();
    ASSERT_NE(lights, nullptr);
    run().ToggleHorn(true);
    frames(1);
    EXPECT_TRUE(lights->active_self());
    EXPECT_TRUE(lane_change(near).enabled());
    EXPECT_FALSE(lane_change(behind_it).enabled());
    EXPECT_FALSE(lane_change(beside).enabled());
    run().ToggleHorn(false);
    frames(1);
    EXPECT_FALSE(lights->active_self());

    auto& far = place(2, x, 45); // a van, its back 42.4 m ahead
    // With both gone the van is the first car ahead, so distance alone decides.
    world().destroy(near);
    world().destroy(behind_it);
    frames(1);
    movement(far).ZSpeed = 1; // slower than the player: it closes in
    run().ToggleHorn(true);
    frames(1);
    EXPECT_FALSE(lane_change(far).enabled()) << "out of reach";
    // The horn stays on while the player closes in. The bound of 60 frames makes a van that never
    // reacts a failed check and not an endless loop.
    for (int i = 0; i < 60 && !lane_change(far).enabled(); ++i) {
        frames(1);
    }
    EXPECT_TRUE(lane_change(far).enabled());
    const float gap = far.position().z - far.get_component<engine::BoxCollider>()->size().z / 2 -
                      player().position().z;
    EXPECT_LE(gap, 40.0f);
    EXPECT_GT(gap, 39.0f) << "as soon as it came within reach";
}

TEST_F(SteeringTest, TheHornInTwoWayTrafficOnlyLightsUp) {
    begin("buttons", "two-way");
    auto& ahead = place(1, 0.0f, 20);
    frames(1);
    run().ToggleHorn(true);
    frames(5);
    EXPECT_TRUE(car_movement().HornLights->active_self());
    EXPECT_FALSE(lane_change(ahead).enabled());
}

} // namespace
