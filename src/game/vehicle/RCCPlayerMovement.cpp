/*
 * Drives a car on the physics step and copies the result to its visible wheels on the frame
 * update. Each step reads the axes into Forward, Turn and Brake, and the later stages turn these
 * into steering angle, motor torque and brake torque on the wheel colliders. Speed is measured
 * before Drive because the torque cutoff depends on it.
 */
#include "game/vehicle/RCCPlayerMovement.hpp"

#include "engine/input/Input.hpp"

#include <initializer_list>
#include <utility>

namespace game {
namespace {

// A wheel with its collider or its model gone is skipped, and the others still follow.
void follow(const engine::Handle<engine::WheelCollider>& collider,
            const engine::Handle<engine::GameObject>& model) {
    const auto* wheel = collider.get();
    auto* shown = model.get();
    if (!wheel || !shown) {
        return;
    }
    glm::vec3 position;
    glm::quat rotation;
    wheel->get_world_pose(position, rotation);
    shown->set_position(position);
    shown->set_rotation(rotation);
}

} // namespace

void RCCPlayerMovement::on_fixed_update() {
    ReadAxes();
    Steer();
    MeasureSpeed();
    Drive();
    ApplyBrakes();
}

void RCCPlayerMovement::on_update() {
    follow(WheelFL, FL);
    follow(WheelBL, BL);
    follow(WheelFR, FR);
    follow(WheelBR, BR);
}

void RCCPlayerMovement::ReadAxes() {
    // Without an input service the axes fall to zero, so the car is not left with old axis values.
    const auto* input = world().service<engine::Input>();
    Forward = input ? input->get_axis("Vertical") : 0.0f;
    Turn = input ? input->get_axis("Horizontal") : 0.0f;
    Brake = input ? input->get_axis("Jump") : 0.0f;
}

void RCCPlayerMovement::Steer() {
    for (auto* wheel : {WheelFL.get(), WheelFR.get()}) {
        if (wheel) {
            // A Turn of -0.5 with the default 45 gives -22.5 degrees.
            wheel->steer_angle = maxSteerAngle * Turn;
        }
    }
}

// The circumference is taken as six radii, so the figure reads a little low.
void RCCPlayerMovement::MeasureSpeed() {
    if (const auto* rear = WheelBL.get()) {
        // Times 60 and over 1000 turns metres a minute into kilometres an hour, for a radius in
        // metres: 0.35 at 500 rpm gives 0.35 * 6 * 500 * 60 / 1000 = 63.
        currentSpeed = rear->radius * 6.0f * rear->rpm() * 60.0f / 1000.0f;
    }
}

// At or above the top speed the last torque stays as it was.
void RCCPlayerMovement::Drive() {
    if (currentSpeed >= topSpeed) {
        return;
    }
    for (auto* wheel : {WheelBL.get(), WheelBR.get()}) {
        if (wheel) {
            wheel->motor_torque = maxTorque * Forward;
        }
    }
}

void RCCPlayerMovement::ApplyBrakes() {
    for (auto* wheel : {WheelFL.get(), WheelFR.get(), WheelBL.get(), WheelBR.get()}) {
        if (wheel) {
            wheel->brake_torque = maxBrakeTorque * Brake;
        }
    }
}

void RCCPlayerMovement::describe(engine::TypeBuilder<RCCPlayerMovement>& type) {
    type.field("topSpeed", &RCCPlayerMovement::topSpeed)
        .field("maxTorque", &RCCPlayerMovement::maxTorque)
        .field("maxSteerAngle", &RCCPlayerMovement::maxSteerAngle)
        .field("currentSpeed", &RCCPlayerMovement::currentSpeed)
        .field("maxBrakeTorque", &RCCPlayerMovement::maxBrakeTorque)
        .field("Forward", &RCCPlayerMovement::Forward)
        .field("Turn", &RCCPlayerMovement::Turn)
        .field("Brake", &RCCPlayerMovement::Brake)
        .property("position",
                  [](const RCCPlayerMovement& self) { return self.game_object().position(); });
}

} // namespace game
