#pragma once

#include "engine/core/TypeInfo.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <glm/vec3.hpp>

namespace engine {

// A body driven by the vehicle model instead of its transform: a chassis box
// of the given mass, held up by the WheelColliders among its descendants and
// pushed by their torques. The physics writes the chassis pose back to this
// object every fixed step; moving the object from outside puts the chassis
// there and keeps its velocity. While disabled or inactive the body is out of
// the simulation and starts again at rest.
//
// The chassis collides with solid colliders of other bodies; the colliders on
// this object and below it are its own and report contacts as for any body.
class VehicleBody : public Rigidbody {
    ENGINE_COMPONENT(VehicleBody)

public:
    static void describe(TypeBuilder<VehicleBody>& type);

    float mass = 1200.0f; // kilograms
    // The chassis box, in this object's space. The centre of mass is this
    // object's origin, so a low origin keeps the car on its wheels.
    glm::vec3 chassis_centre{0.0f, 0.6f, 0.0f};
    glm::vec3 chassis_size{1.8f, 0.8f, 4.2f};

    // World velocity of the chassis, in metres per second.
    const glm::vec3& velocity() const { return velocity_; }
    // Speed along the body's forward axis; negative when reversing.
    float forward_speed() const;

private:
    friend class PhysicsSystem;

    glm::vec3 velocity_{0.0f};
};

} // namespace engine
