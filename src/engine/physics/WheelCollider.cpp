/*
 * Registers the wheel's settings by name and answers where the wheel is, from the simulation's
 * stored pose or else from its mount.
 */
#include "engine/physics/WheelCollider.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/VehicleBody.hpp"

namespace engine {

void WheelCollider::describe(TypeBuilder<WheelCollider>& type) {
    type.field("radius", &WheelCollider::radius)
        .field("suspension_distance", &WheelCollider::suspension_distance)
        .field("steer_angle", &WheelCollider::steer_angle)
        .field("motor_torque", &WheelCollider::motor_torque)
        .field("brake_torque", &WheelCollider::brake_torque)
        .property("rpm", [](const WheelCollider& self) { return self.rpm(); });
}

void WheelCollider::get_world_pose(glm::vec3& position, glm::quat& rotation) const {
    if (simulated_) {
        position = world_position_;
        rotation = world_rotation_;
        return;
    }
    // Without a simulated pose the wheel hangs at full drop along the body's up axis: an upright
    // body, mount height 1 and distance 0.3 give 0.7.
    const GameObject& mount = game_object();
    auto* vehicle = mount.get_component_in_parent<VehicleBody>();
    const glm::quat body = vehicle ? vehicle->game_object().rotation() : mount.rotation();
    position = mount.position() - body * glm::vec3(0.0f, suspension_distance, 0.0f);
    // Steering is the right-hand factor, so it turns about the body's own up axis.
    rotation = body * glm::angleAxis(glm::radians(steer_angle), glm::vec3(0.0f, 1.0f, 0.0f));
}

} // namespace engine
