/*
 * Looks up the wheel collider once at the start, then copies its world pose to the object every
 * frame; with no collider the object stays where it is.
 */
#include "game/vehicle/wheelSuspension.hpp"

namespace game {

void wheelSuspension::on_start() {
    if (auto* collider = game_object().get_component<engine::WheelCollider>()) {
        wc = engine::handle_of(*collider);
    }
}

void wheelSuspension::on_update() {
    const auto* collider = wc.get();
    if (!collider) {
        return;
    }
    glm::vec3 position;
    glm::quat rotation;
    collider->get_world_pose(position, rotation);
    game_object().set_position(position);
    game_object().set_rotation(rotation);
}

} // namespace game
