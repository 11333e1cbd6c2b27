/*
 * Advances the object's local yaw each frame by speed times elapsed time.
 */
#include "game/presentation/Turntable.hpp"

#include <cmath>

namespace game {

void Turntable::on_update() {
    auto& object = game_object();
    glm::vec3 angles = object.local_euler_angles();
    // Wrapping keeps the angle from growing: at 18 degrees per second a 1/60 s frame adds 0.3,
    // taking 359.9 to 0.2.
    angles.y = std::fmod(angles.y + DegreesPerSecond * time().delta_time, 360.0f);
    object.set_local_euler_angles(angles);
}

void Turntable::describe(engine::TypeBuilder<Turntable>& type) {
    type.field("DegreesPerSecond", &Turntable::DegreesPerSecond);
}

} // namespace game
