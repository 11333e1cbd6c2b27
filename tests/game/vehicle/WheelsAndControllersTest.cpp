/*
 * Steps wheels and speed models frame by frame on a headless platform and checks the values they
 * settle on. The player's wheels are tested in the real level, the keyboard model alone in its own
 * world, and the wheel-collider car in its Proving Ground scene. Pressed keys stay down across
 * frames until released, so each test is a sequence whose later checks depend on the earlier
 * input. The scenario test reaches the same models through a script and reads its printed lines by
 * position.
 */
#include "../support/RunFixture.hpp"
#include "../support/ScenarioFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/vehicle/RCCPlayerMovement.hpp"
#include "game/vehicle/SpeedControllerKeyboard.hpp"
#include "game/vehicle/SpinTyres.hpp"
#include "game/vehicle/WheelRotator.hpp"
#include "game/vehicle/wheelSuspension.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::Key;

// --- The player cars' wheels ---

class PlayerCarWheels : public testing_support::RunFixture {
protected:
    // Looks only at the direct children of "Body" and keeps their order, so index i means the same
    // wheel in two calls as long as the hierarchy is unchanged.
    std::vector<engine::GameObject*> wheels() {
        std::vector<engine::GameObject*> found;
        for (auto* part : car().find_child("Body")->children()) {
            if (part->name() == "Wheel") {
                found.push_back(part);
            }
        }
        return found;
    }
    std::vector<glm::quat> poses() {
        std::vector<glm::quat> turned;
        for (auto* wheel : wheels()) {
            turned.push_back(wheel->local_rotation());
        }
        return turned;
    }
};

// How far a wheel turned about its own x axis, in degrees, forward positive.
float turned_degrees(const glm::quat& before, const glm::quat& after) {
    // Since after = before * step, this leaves the turn in the wheel's own frame, whatever way the
    // car or the wheel faced before.
    const glm::quat step = glm::inverse(before) * after;
    const glm::vec3 top = step * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::dot(step * glm::vec3(1, 0, 0), glm::vec3(1, 0, 0)), 1.0f, 1e-4f)
        << "the axle stays where it is";
    // A turn by t about x takes (0, 1, 0) to (0, cos t, sin t); 30 degrees gives y 0.866 and z
    // 0.5, and atan2 returns 30. The result lies within half a turn either way, so the poses
    // compared must be less than 180 degrees apart.
    return glm::degrees(std::atan2(top.z, top.y));
}

TEST_F(PlayerCarWheels, TurnSixDegreesASecondPerUnitOfSpeedAndStandStillAfterTheRun) {
    start({{"mode", "one-way"}});
    empty_road();
    platform->input().press(Key::UpArrow);
    seconds(2);
    ASSERT_EQ(wheels().size(), 4u);
    int front = 0;
    for (auto* wheel : wheels()) {
        const bool spins = wheel->get_component<game::SpinTyres>();
        const bool rotates = wheel->get_component<game::WheelRotator>();
        // On two bools this is an exclusive or: a wheel with both spinners fails, and so does one
        // with neither.
        EXPECT_NE(spins, rotates) << "one spinner on each wheel";
        front += spins ? 1 : 0;
    }
    EXPECT_EQ(front, 2);

    const auto before = poses();
    frames(1);
    const auto after = poses();
    // At speed 25 and 60 frames a second this is 25 / 60 * 6 = 2.5 degrees. The speed is read
    // after the frame, and the relative tolerance of 2 percent below leaves room for a change
    // within it.
    const float expected = run()._speed * static_cast<float>(platform->frame_time()) * 6.0f;
    ASSERT_GT(expected, 1.0f) << "the car is moving";
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(turned_degrees(before[i], after[i]), expected, expected * 0.02f)
            << "wheel " << i << " rolls forward with the speed";
    }

    run().PlayerLives = 1; // the last life: the run is over
    run().GameOver();
    // The reference pose is taken two frames after the run ends; from there the 30 frames that
    // follow must leave each rotation exactly equal, with no tolerance.
    frames(2);
    const auto stopped = poses();
    frames(30);
    EXPECT_EQ(run()._speed, 0.0f);
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        EXPECT_EQ(poses()[i], stopped[i]) << "wheel " << i << " after the run";
    }
}

// --- The keyboard speed model ---

class SpeedControllerKeyboardTest : public ::testing::Test {
protected:
    SpeedControllerKeyboardTest() {
        model = &headless.world()
                     .create_object("Keyboard")
                     .add_component<game::SpeedControllerKeyboard>();
    }
    engine::Input& keys() { return headless.input(); }
    void frames(int n) { headless.run_frames(n); }
    // Ten times `_speed` in each check below: 25 is published as 250 and 151.5 as 1515.
    float published() const { return game::SpeedControllerKeyboard::speed; }

    platform::HeadlessPlatform headless;
    game::SpeedControllerKeyboard* model = nullptr;
};

TEST_F(SpeedControllerKeyboardTest, UpAndDownInOneFrameApplyUp) {
    keys().press(Key::UpArrow);
    keys().press(Key::DownArrow);
    frames(1);
    EXPECT_EQ(model->_speed, 25.0f) << "the key is read after the change";
    EXPECT_EQ(published(), 250.0f);
    // With both keys still held, two more frames add 1, half a unit each; Down takes nothing off.
    frames(2);
    EXPECT_EQ(model->_speed, 26.0f);
    EXPECT_EQ(published(), 260.0f);
}

TEST_F(SpeedControllerKeyboardTest, HoldingDownFrom25StopsAt23AndReleasingSets25) {
    keys().press(Key::DownArrow);
    frames(2);
    EXPECT_EQ(model->_speed, 23.0f);
    // The extra frames show that 23 is a resting point while Down is held, not a value caught on
    // the way down.
    frames(20);
    EXPECT_EQ(model->_speed, 23.0f) << "23 is outside the band";
    EXPECT_EQ(published(), 230.0f);
    // Letting go brings 23 back to 25 within one frame; the five frames after that show 25 holds
    // with no key down.
    keys().release(Key::DownArrow);
    frames(1);
    EXPECT_EQ(model->_speed, 25.0f);
    frames(5);
    EXPECT_EQ(model->_speed, 25.0f) << "released, it stays";
    EXPECT_EQ(published(), 250.0f);
}

TEST_F(SpeedControllerKeyboardTest, HoldingUpStopsJustPastTheTopAndReleasingClampsTo150) {
    keys().press(Key::UpArrow);
    // At half a unit a frame, the 126.5 units from 25 to 151.5 take 253 frames, so 400 leaves time
    // to see the speed stop there.
    frames(400);
    EXPECT_EQ(model->_speed, 151.5f);
    EXPECT_EQ(published(), 1515.0f);
    keys().release(Key::UpArrow);
    frames(2);
    EXPECT_EQ(model->_speed, 150.0f);
    EXPECT_EQ(published(), 1500.0f);
}

// --- The wheel-collider car of the Proving Ground ---

class ProvingGround : public ::testing::Test {
protected:
    // The scenes must be registered before one can be opened by name. A constructor cannot use the
    // ASSERT macros, so a failed setup does not stop here; each test checks `car` before using it.
    ProvingGround() {
        game::register_scenes(headless.world());
        EXPECT_TRUE(headless.world().open_scene("Proving Ground"));
        headless.run_frames(1);
        car = headless.world().find_component<game::RCCPlayerMovement>();
    }
    // Counts 60 frames to the second without asking the platform for its frame time, and drops any
    // fraction: 0.5 becomes 30 frames.
    void seconds(double s) { headless.run_frames(static_cast<long long>(s * 60)); }
    engine::Input& keys() { return headless.input(); }

    platform::HeadlessPlatform headless;
    game::RCCPlayerMovement* car = nullptr;
};

TEST_F(ProvingGround, AboveTopSpeedReleasingTheThrottleKeepsTheTorqueUntilTheSpeedFalls) {
    ASSERT_TRUE(car);
    car->topSpeed = 15;
    seconds(1);
    keys().press(Key::UpArrow);
    seconds(8);
    // The rest of the test needs the car at or above its top speed, because below it the released
    // throttle would be written to the wheels at once.
    ASSERT_GE(car->currentSpeed, car->topSpeed);
    EXPECT_EQ(car->WheelBL->motor_torque, car->maxTorque);

    keys().release(Key::UpArrow);
    const float at_release = car->currentSpeed;
    seconds(1);
    EXPECT_EQ(car->WheelBL->motor_torque, car->maxTorque) << "not written at the top speed";
    EXPECT_EQ(car->WheelBR->motor_torque, car->maxTorque);
    EXPECT_GT(car->currentSpeed, at_release) << "the kept torque still drives";

    // The kept torque would go on pushing the car faster, so the brake is what brings it under the
    // top speed. Once there, the torque is written again, and with the throttle up it becomes 0.
    keys().press(Key::Space);
    seconds(4);
    EXPECT_LT(car->currentSpeed, car->topSpeed);
    EXPECT_EQ(car->WheelBL->motor_torque, 0.0f) << "below the top speed the throttle counts again";
    EXPECT_EQ(car->WheelBR->motor_torque, 0.0f);
}

TEST_F(ProvingGround, SteersTheFrontBrakesAllFourAndItsWheelModelsFollowTheColliders) {
    ASSERT_TRUE(car);
    keys().press(Key::LeftArrow);
    keys().press(Key::Space);
    seconds(0.5);
    EXPECT_EQ(car->WheelFL->steer_angle, -45.0f);
    EXPECT_EQ(car->WheelFR->steer_angle, -45.0f);
    EXPECT_EQ(car->WheelBL->steer_angle, 0.0f);
    for (auto* wheel :
         {car->WheelFL.get(), car->WheelFR.get(), car->WheelBL.get(), car->WheelBR.get()}) {
        EXPECT_EQ(wheel->brake_torque, 2200.0f);
    }
    // Pairs each collider with the model meant to follow it, so a model wired to another wheel's
    // collider shows up as a distance.
    const std::pair<engine::WheelCollider*, engine::GameObject*> pairs[] = {
        {car->WheelFL.get(), car->FL.get()},
        {car->WheelFR.get(), car->FR.get()},
        {car->WheelBL.get(), car->BL.get()},
        {car->WheelBR.get(), car->BR.get()}};
    for (const auto& [collider, model] : pairs) {
        glm::vec3 position;
        glm::quat rotation;
        collider->get_world_pose(position, rotation);
        EXPECT_LT(glm::distance(model->position(), position), 1e-4f);
        // A quaternion and its negative are the same rotation, hence the absolute value. 0.9999
        // allows about 1.6 degrees between the two.
        EXPECT_GT(std::abs(glm::dot(model->rotation(), rotation)), 0.9999f);
    }
    // The loop above would also pass if both front colliders reported one and the same pose.
    EXPECT_NE(car->FL->position(), car->FR->position()) << "each model has its own wheel";
}

TEST(ProvingGroundScenario, TheCarDrivesFiftyMetresOnVertical) {
    const auto lines = testing_support::play_scenario_file("proving_ground_drive.scenario");
    ASSERT_EQ(lines.size(), 5u);
    const auto& start = lines[0]["fields"];
    const auto& end = lines[2]["fields"];
    // Positions are printed as x, y, z: index 2 is the way along the road and index 0 the drift to
    // the side.
    const float driven = end["position"][2].get<float>() - start["position"][2].get<float>();
    EXPECT_GT(driven, 50.0f);
    EXPECT_NEAR(end["position"][0].get<float>(), 0.0f, 0.5f) << "straight ahead";
    EXPECT_GT(end["currentSpeed"].get<float>(), start["currentSpeed"].get<float>() + 20.0f);
    EXPECT_EQ(lines[1]["fields"]["speed"], 250.0f);
    EXPECT_EQ(lines[3]["fields"]["_speed"], 151.5f);
    EXPECT_EQ(lines[4]["fields"]["_speed"], 150.0f);
}

// --- A wheel model on its own collider ---

TEST(WheelSuspension, PutsItsObjectAtItsColliderPoseAndDoesWithoutOne) {
    platform::HeadlessPlatform headless;
    auto& wheel = headless.world().create_object("Wheel");
    wheel.set_position({1, 2, 3});
    auto& collider = wheel.add_component<engine::WheelCollider>();
    wheel.add_component<game::wheelSuspension>();
    glm::vec3 pose;
    glm::quat turn;
    collider.get_world_pose(pose, turn);
    // If the pose were already at the object's place, the check after the frame would pass without
    // anything moving. It is taken beforehand because collider and follower share the object that
    // is about to move.
    ASSERT_GT(glm::distance(pose, wheel.position()), 0.1f) << "the wheel hangs below its mount";
    headless.run_frames(1);
    EXPECT_LT(glm::distance(wheel.position(), pose), 1e-5f);

    // With no collider on the object there is no pose to follow, and the component must leave the
    // position exactly as set.
    auto& bare = headless.world().create_object("Bare");
    bare.set_position({4, 5, 6});
    bare.add_component<game::wheelSuspension>();
    headless.run_frames(2);
    EXPECT_EQ(bare.position(), glm::vec3(4, 5, 6));
}

} // namespace
