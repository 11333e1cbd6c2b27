/*
 * Crashes the player into a standing car and follows what the wreck, the speed read-out, the smoke
 * and the camera do afterwards. crash_into() sets up the hit and runs the one frame in which it
 * happens, so the times in the tests count from the crash. Two outcomes are compared: in a one-way
 * run the wreck stays put until the run ends three seconds later, while in a timed run the car is
 * straightened after 0.2 s and drives on. A last test covers the boost flame, which needs no
 * crash.
 */
#include "engine/render/Camera.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/vehicle/PlayerMovement.hpp"
#include "support/GameplayFixture.hpp"

#include <cmath>

using testing_support::GameplayFixture;

namespace {

class CrashReaction : public GameplayFixture {
protected:
    // Drives into a car standing `dx` to the side of the player's centre.
    engine::GameObject& crash_into(float speed, float dx) {
        car().set_position({2.5f, 0.0f, car().position().z});
        run()._speed = speed;
        run().RotationValue = 0;
        auto& traffic = traffic_at(car().position() + glm::vec3(dx, 0, 3.0f));
        platform->set_frame_time(0.02); // owes a physics step, as any frame rate would
        frames(1);
        // Back to sixty frames a second before returning, because the tests count their waits in
        // frames of that length.
        platform->set_frame_time(1.0 / 60.0);
        return traffic;
    }
    // Degrees from straight down the road (+z), positive towards +x. A forward of (0.5, 0, 0.87)
    // gives about 30.
    float heading() {
        const glm::vec3 f = car().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // How far the body leans from upright, whatever the direction, so it has no sign. The
    // horizontal part of a unit up vector is the sine of that angle; the clamp keeps rounding from
    // pushing it past 1, where asin gives NaN.
    float body_roll() {
        const glm::vec3 up = car().find_child("Body")->up();
        return glm::degrees(std::asin(std::clamp(glm::length(glm::vec2(up.x, up.z)), 0.0f, 1.0f)));
    }
    engine::GameObject& damage() { return *car().find_child("Damage Smoke"); }
    std::string speed_text() {
        return field<std::string>(*car().get_component<game::PlayerMovement>(), "SpeedText");
    }
};

TEST_F(CrashReaction, TheWreckSwingsTowardsTheHitStopsAndItsSpeedRunsDownToZero) {
    struct Case {
        float dx;
        float swing; // degrees, + to the right
    };
    // A hit dead in the centre has no side of its own and swings to the right like the first case.
    for (const Case c : {Case{0.9f, 30.0f}, Case{-0.9f, -30.0f}, Case{0.0f, 30.0f}}) {
        start({{"mode", "one-way"}});
        frames(5);
        seconds(1.2); // the speed read-out has shown a running speed
        // Makes the "0" expected after the crash a real change and not a text that was there from
        // the start.
        ASSERT_NE(speed_text(), "0");
        crash_into(110, c.dx);
        ASSERT_EQ(run().LevelFailed, 1) << c.dx;
        const glm::vec3 at = car().position();
        // A look part way down: a quarter of a second in, the speed must lie between 0 and 110.
        // The next wait completes one second, still within the three before the run ends.
        seconds(0.25);
        EXPECT_GT(run()._speed, 0.0f) << "it runs down, it does not drop: " << c.dx;
        EXPECT_LT(run()._speed, 110.0f) << c.dx;
        seconds(0.75);
        EXPECT_NEAR(heading(), c.swing, 0.5f) << c.dx;
        EXPECT_NEAR(body_roll(), 5.0f, 0.5f) << c.dx;
        EXPECT_EQ(car().position(), at) << "the wreck stands where it hit: " << c.dx;
        EXPECT_FLOAT_EQ(run()._speed, 0.0f) << c.dx;
        EXPECT_EQ(speed_text(), "0") << c.dx;
        // Smoke rises from the front corner that met the other car.
        ASSERT_TRUE(damage().active_self());
        // In the car's own space, so the 30 degree swing does not matter: z is how far forward the
        // smoke is, x to which side. For the centred hit both side checks compare false with
        // false, which keeps x within 0.3 of the middle.
        const glm::vec3 smoke = car().inverse_transform_point(damage().position());
        EXPECT_GT(smoke.z, 1.8f) << c.dx;
        EXPECT_EQ(smoke.x > 0.3f, c.dx > 0.3f) << c.dx;
        EXPECT_EQ(smoke.x < -0.3f, c.dx < -0.3f) << c.dx;
        EXPECT_FALSE(car().find_child("NOS Flame")->active_self());
    }
}

TEST_F(CrashReaction, ATimedRunGoesOnStraightAt25AfterTheWreck) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "60"}});
    frames(5);
    crash_into(120, 0.9f);
    // Long enough for the wreck to be over, so the swing and lean seen in the other test must have
    // been undone and the speed given back.
    seconds(0.5); // the run goes on after 0.2 s
    EXPECT_EQ(run().LevelFailed, 0);
    EXPECT_TRUE(field<bool>(*car().get_component<game::PlayerMovement>(), "canGoForward"));
    EXPECT_NEAR(heading(), 0.0f, 1e-3f);
    EXPECT_NEAR(body_roll(), 0.0f, 1e-3f);
    EXPECT_GE(run()._speed, 25.0f);
    EXPECT_FALSE(damage().active_self());
}

TEST_F(CrashReaction, TheCrashCameraShakesThenKeepsTheWreckInViewForTheWholeWait) {
    start({{"mode", "one-way"}});
    frames(5);
    auto* camera = world().find_with_tag("MainCamera");
    ASSERT_NE(camera, nullptr);
    auto* lens = camera->get_component<engine::Camera>();
    const glm::quat scene_rotation = camera->rotation();
    crash_into(110, 0.9f);
    const glm::vec3 wreck = car().position() + glm::vec3(0, 0.8f, 0);
    float shake = 0;
    // The camera's z on the previous frame. It is updated during the shake too, so the first drift
    // check already has the right starting point.
    float rest_z = camera->position().z;
    int frame = 0;
    while (!run().IsGameOver) {
        frames(1);
        ++frame;
        // The wait is 180 frames; the limit of 240 leaves room for that and still stops the loop
        // if the run does not end.
        ASSERT_LT(frame, 4 * 60) << "the run ends three seconds after the crash";
        // Checked on every frame of the wait, shake included. The z test comes first because a
        // point behind the camera can still project to coordinates inside the screen.
        const glm::vec3 on_screen = lens->world_to_screen(wreck, {1280, 720});
        ASSERT_GT(on_screen.z, 0.0f) << "frame " << frame;
        ASSERT_GT(on_screen.x, 0.0f) << "frame " << frame;
        ASSERT_LT(on_screen.x, 1280.0f) << "frame " << frame;
        ASSERT_GT(on_screen.y, 0.0f) << "frame " << frame;
        ASSERT_LT(on_screen.y, 720.0f) << "frame " << frame;
        // The first 15 frames measure the jolt and from frame 31 the glide is exact. In between,
        // while one gives way to the other, only the view of the wreck is checked.
        if (frame <= 15) {
            shake = std::max(shake, std::abs(camera->position().x));
        } else if (frame > 30) {
            // The drift's own rule: on the centre line, gliding towards 30 m
            // past the wreck by the frame time's share of the way.
            EXPECT_FLOAT_EQ(camera->position().x, 0.0f) << "frame " << frame;
            const float dt = 1.0f / 60.0f;
            // With the camera 60 m short of its goal, one frame moves it 60 / 60 = 1 m, and later
            // steps shrink with the distance left.
            EXPECT_NEAR(camera->position().z, rest_z + (wreck.z + 30.0f - rest_z) * dt, 1e-3f)
                << "frame " << frame;
        }
        rest_z = camera->position().z;
    }
    EXPECT_GT(shake, 0.05f) << "the crash jolts the camera";
    EXPECT_LT(shake, 0.5f);
    EXPECT_GT(camera->position().z, wreck.z) << "it drifted past the wreck, looking back";
    EXPECT_NE(camera->rotation(), scene_rotation);
}

TEST_F(CrashReaction, TheChaseCameraTakesTheScenesAimBackWhenTheRunGoesOn) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "60"}});
    frames(5);
    auto* camera = world().find_with_tag("MainCamera");
    const glm::quat scene_rotation = camera->rotation();
    crash_into(120, 0.9f);
    // About 0.13 s, still inside the 0.2 s before the run goes on, so the camera is caught while
    // aimed at the wreck.
    frames(8);
    EXPECT_NE(camera->rotation(), scene_rotation) << "turned towards the wreck";
    seconds(0.5);
    // Exactly equal, not merely close: the aim has to be put back, as any leftover turn would stay
    // for the rest of the run.
    EXPECT_EQ(camera->rotation(), scene_rotation);
    EXPECT_FLOAT_EQ(camera->position().z, car().position().z - 17.0f);
}

TEST_F(CrashReaction, TheBoostFlameGoesOutWithTheBoostEvenWithTheGasHeld) {
    start({{"mode", "one-way"}});
    frames(5);
    run().ToggleAcceleration(true);
    run().ToggleNOS(true);
    frames(10);
    auto& flame = *car().find_child("NOS Flame");
    ASSERT_TRUE(flame.active_self());
    // The gas is still held, so the flame must follow the boost and not the pedal.
    run().ToggleNOS(false);
    frames(1);
    EXPECT_FALSE(flame.active_self()) << "gas alone";
    run().ToggleNOS(true);
    frames(1);
    ASSERT_TRUE(flame.active_self());
    run().NOS_Available = -1; // the tank runs dry with both held
    frames(1);
    EXPECT_FALSE(flame.active_self()) << "an empty tank";
}

} // namespace
