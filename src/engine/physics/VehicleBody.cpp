/*
 * Registers the chassis settings by name, and reads a signed forward speed from the velocity kept
 * for the body.
 */
#include "engine/physics/VehicleBody.hpp"

#include "engine/core/GameObject.hpp"

#include <glm/geometric.hpp>

namespace engine {

void VehicleBody::describe(TypeBuilder<VehicleBody>& type) {
    type.field("mass", &VehicleBody::mass)
        .field("chassis_centre", &VehicleBody::chassis_centre)
        .field("chassis_size", &VehicleBody::chassis_size)
        .property("forward_speed", [](const VehicleBody& self) { return self.forward_speed(); });
}

float VehicleBody::forward_speed() const {
    // The projection drops sideways slide: velocity (3, 0, 4) facing +z gives 4.
    return glm::dot(velocity_, game_object().forward());
}

} // namespace engine
