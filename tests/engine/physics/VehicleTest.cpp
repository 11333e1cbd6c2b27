/*
 * Drives a four-wheeled car over a flat road in simulated time and checks its height, speed, path,
 * wheel poses and trigger contacts. CarScene builds the road and the car; drive(), brake() and
 * steer() only write wheel fields, which act during the steps that seconds() or step() then run
 * and stay set until overwritten. Tests that drive first let one second pass, so that the car has
 * dropped onto its wheels before anything is measured.
 */
#include "PhysicsTestSupport.hpp"
#include "engine/physics/VehicleBody.hpp"
#include "engine/physics/WheelCollider.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

// seconds() converts with this rate, so its durations hold only while one step advances the world
// by 1/50 second.
constexpr int frames_per_second = 50;

// A car on a long flat road whose top is at y = 0, facing +z.
struct CarScene : PhysicsWorld {
    CarScene() {
        GameObject& road = world.create_object("road");
        road.set_position(glm::vec3(0.0f, -0.5f, 0.0f));
        road.add_component<BoxCollider>(glm::vec3(400.0f, 1.0f, 2000.0f));

        car = &world.create_object("car");
        // Starts above its resting height, so the first steps drop the car onto its wheels.
        car->set_position(glm::vec3(0.0f, 0.7f, 0.0f));
        body = &car->add_component<VehicleBody>();
        car->add_component<ContactRecorder>(&log);
        const float x = 0.8f;
        const float z = 1.3f;
        // The order fixes the indices used below: 0 front left, 1 front right, 2 rear left, 3 rear
        // right. drive() relies on 2 and 3 being the rear pair, steer() on 0 and 1 being the front
        // pair.
        for (const glm::vec3& mount :
             {glm::vec3(-x, 0, z), glm::vec3(x, 0, z), glm::vec3(-x, 0, -z), glm::vec3(x, 0, -z)}) {
            GameObject& wheel = world.create_object("wheel", car);
            wheel.set_local_position(mount);
            wheels.push_back(&wheel.add_component<WheelCollider>());
        }
    }

    // The cast drops a fraction of a step: 0.03 seconds would be 1.5 steps and runs 1.
    void seconds(float duration) { step(static_cast<int>(duration * frames_per_second)); }

    void drive(float torque) {
        wheels[2]->motor_torque = torque;
        wheels[3]->motor_torque = torque;
    }
    void brake(float torque) {
        for (auto* wheel : wheels) {
            wheel->brake_torque = torque;
        }
    }
    void steer(float degrees) {
        wheels[0]->steer_angle = degrees;
        wheels[1]->steer_angle = degrees;
    }

    GameObject* car = nullptr;
    VehicleBody* body = nullptr;
    std::vector<WheelCollider*> wheels;
};

class VehicleTest : public ::testing::Test, public CarScene {};

TEST_F(VehicleTest, SettlesOnItsWheelsAndStaysPut) {
    seconds(3.0f);
    for (auto* wheel : wheels) {
        EXPECT_TRUE(wheel->is_grounded());
        glm::vec3 position;
        glm::quat rotation;
        wheel->get_world_pose(position, rotation);
        // The road's top is at y = 0, so a wheel that touches it has its centre one radius up.
        EXPECT_NEAR(position.y, wheel->radius, 0.02f) << "the wheel stands on the road";
    }
    const glm::vec3 rest = car->position();
    EXPECT_GT(rest.y, 0.4f);
    EXPECT_LT(rest.y, 0.7f);
    // Two more seconds show up slow creeping or sinking that a single reading would miss.
    seconds(2.0f);
    EXPECT_NEAR(glm::distance(car->position(), rest), 0.0f, 0.02f);
    EXPECT_NEAR(body->forward_speed(), 0.0f, 0.05f);
}

TEST_F(VehicleTest, MotorTorqueAcceleratesAndTheWheelsTurnWithTheRoad) {
    seconds(1.0f);
    const glm::vec3 start = car->position();
    drive(600.0f);
    seconds(1.0f);
    const float after_one = body->forward_speed();
    seconds(2.0f);
    const float after_three = body->forward_speed();

    EXPECT_GT(after_one, 1.0f);
    EXPECT_GT(after_three, after_one + 1.0f) << "torque keeps accelerating";
    EXPECT_GT(car->position().z - start.z, 5.0f);
    EXPECT_NEAR(car->position().x, start.x, 0.1f) << "no steering, no drift";
    for (auto* wheel : wheels) {
        // Rolling without slip, the wheel turns at speed / radius radians per second; 60 / 2π
        // makes that rpm. At 10 m/s and a radius of 0.5 it is 20 rad/s, about 191 rpm. The 10%
        // tolerance leaves room for slip.
        const float rolling_rpm = after_three / wheel->radius * 60.0f / glm::two_pi<float>();
        EXPECT_NEAR(wheel->rpm(), rolling_rpm, rolling_rpm * 0.1f);
    }

    // The pose rolls with the wheel: its top moves forward, not back.
    glm::vec3 position;
    glm::quat before;
    glm::quat after;
    wheels[0]->get_world_pose(position, before);
    step();
    wheels[0]->get_world_pose(position, after);
    const glm::vec3 top_before = before * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 top_after = after * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_GT(glm::dot(top_after - top_before, glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f);
}

TEST_F(VehicleTest, NegativeTorqueReverses) {
    seconds(1.0f);
    drive(-600.0f);
    seconds(2.0f);
    EXPECT_LT(body->forward_speed(), -1.0f);
    EXPECT_LT(wheels[0]->rpm(), 0.0f);
}

TEST_F(VehicleTest, BrakesStopTheCarSoonerThanCoasting) {
    // Settles, accelerates for three seconds, then measures how far the car gets in four seconds
    // without motor torque. Both runs share this sequence, so only the brake torque differs.
    auto stop_distance = [this](float brake_torque) {
        seconds(1.0f);
        drive(800.0f);
        seconds(3.0f);
        drive(0.0f);
        brake(brake_torque);
        const float from = car->position().z;
        seconds(4.0f);
        return std::pair(car->position().z - from, body->forward_speed());
    };
    const auto [braked_distance, braked_speed] = stop_distance(3000.0f);
    EXPECT_NEAR(braked_speed, 0.0f, 0.1f);

    // Only the position is put back; the speed is already near zero from the braked run. The
    // brakes must be released too, or they would hold the car while the second run accelerates.
    car->set_position(glm::vec3(0.0f, 0.7f, 0.0f));
    brake(0.0f);
    const auto [coasted_distance, coasting_speed] = stop_distance(0.0f);
    EXPECT_GT(coasting_speed, 1.0f);
    EXPECT_LT(braked_distance, coasted_distance * 0.5f);
}

// Both torques are on from standstill, so any lasting speed would mean the motor won against the
// brakes.
TEST_F(VehicleTest, BrakeTorqueOverridesMotorTorque) {
    seconds(1.0f);
    drive(800.0f);
    brake(3000.0f);
    seconds(2.0f);
    EXPECT_NEAR(body->forward_speed(), 0.0f, 0.1f);
}

TEST_F(VehicleTest, ItsOwnVolumeNeitherHoldsItUpNorMissesContacts) {
    // Reaching below the wheel mounts: wheels that stood on it would float.
    GameObject& volume = world.create_object("volume", car);
    // In the car's space the box spans y -0.25 to -0.05, below the mounts at 0. With the car
    // resting above 0.4, its underside stays more than 0.15 above the road.
    volume.add_component<BoxCollider>(glm::vec3(1.8f, 0.2f, 4.0f), glm::vec3(0.0f, -0.15f, 0.0f));
    box("gate", glm::vec3(0.0f, 1.2f, 12.0f), true, glm::vec3(6.0f, 2.0f, 1.0f));
    seconds(1.0f);
    EXPECT_LT(car->position().y, 0.65f);
    EXPECT_EQ(take_log(), std::vector<std::string>{}) << "the volume clears the road";

    drive(600.0f);
    // Stops at the first logged contact, or after 250 steps so that a missed gate fails the
    // comparison below instead of looping forever.
    for (int i = 0; i < 5 * frames_per_second && log.empty(); ++i) {
        step();
    }
    // The recorder on the car also hears of contacts made by its child volume, while the gate's
    // entry names the child itself. The order of the two entries is part of the check.
    EXPECT_EQ(take_log(),
              (std::vector<std::string>{"car trigger_enter gate", "gate trigger_enter volume"}));
}

// Builds a scene for each angle, since one run leaves the car turned and moving.
TEST(VehicleSteeringTest, TurnsTheCarTowardsTheSteeredSide) {
    for (float angle : {20.0f, -20.0f}) {
        SCOPED_TRACE(angle);
        CarScene scene;
        scene.seconds(1.0f);
        scene.steer(angle);
        scene.drive(400.0f);
        scene.seconds(3.0f);
        // Multiplying by the sign folds both directions into one check: x = -3 at -20 degrees
        // counts as 3.
        const float side = angle > 0 ? 1.0f : -1.0f;
        EXPECT_GT(scene.car->position().x * side, 1.0f) << "positive angles turn right";
        EXPECT_GT(scene.car->forward().x * side, 0.2f);

        // The pose shows the steer angle: the axle turns with it about the car's up axis.
        glm::vec3 position;
        glm::quat rotation;
        scene.wheels[0]->get_world_pose(position, rotation);
        const glm::vec3 right = scene.car->right();
        const glm::vec3 axle = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
        // The cross product along the car's up axis gives the sine and the dot product the cosine,
        // so atan2 yields a signed angle. The dot product alone could not tell 20 from -20
        // degrees.
        const float turned =
            std::atan2(glm::dot(glm::cross(right, axle), scene.car->up()), glm::dot(right, axle));
        EXPECT_NEAR(glm::degrees(turned), angle, 1.0f);
    }
}

} // namespace
} // namespace engine::test
