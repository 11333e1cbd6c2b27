#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/TypeInfo.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

// One wheel of a VehicleBody on an ancestor object. The wheel's object marks
// the top of its suspension; the wheel hangs below it by up to
// suspension_distance and rests on solid colliders found by a ray straight down
// the body's up axis. Wheels take no part in contacts or ray casts, and the
// physics never moves the wheel's object: visuals follow get_world_pose().
//
// Positive torque drives along the body's forward axis (+z); a positive steer
// angle turns towards its right (+x). A wheel with brake torque gets no motor
// torque.
class WheelCollider : public Component {
    ENGINE_COMPONENT(WheelCollider)

public:
    static void describe(TypeBuilder<WheelCollider>& type);

    float radius = 0.35f;
    float suspension_distance = 0.3f;
    // Spring rate and damping per unit of the body's mass.
    float suspension_stiffness = 30.0f;
    float damping_compression = 4.0f;
    float damping_relaxation = 3.0f;
    // How much of the wheel's load its tyre can turn into grip.
    float friction = 2.0f;
    float steer_angle = 0.0f;  // degrees
    float motor_torque = 0.0f; // newton metres
    float brake_torque = 0.0f; // newton metres

    // Revolutions per minute, positive when rolling forward.
    float rpm() const { return rpm_; }
    bool is_grounded() const { return grounded_; }
    // Centre and orientation of the wheel as the vehicle model last placed it
    // (rolling and steering included); at rest below its mount before that.
    void get_world_pose(glm::vec3& position, glm::quat& rotation) const;

private:
    friend class PhysicsSystem;

    float rpm_ = 0.0f;
    bool grounded_ = false;
    bool simulated_ = false;
    glm::vec3 world_position_{0.0f};
    glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
