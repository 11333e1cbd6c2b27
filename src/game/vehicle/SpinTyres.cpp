/*
 * Rolls a wheel model by the run's speed and the frame time, so the turn rate does not depend on
 * the frame rate.
 */
#include "game/vehicle/SpinTyres.hpp"

#include "engine/core/Time.hpp"
#include "game/core/GameManager.hpp"

#include <glm/gtc/quaternion.hpp>

namespace game {

float wheel_spin_degrees(float speed, float frame_seconds) {
    // Speed 50 over 0.02 seconds gives 6 degrees.
    return speed * frame_seconds * 6.0f;
}

void spin_about_own_x(engine::GameObject& wheel, float degrees) {
    // The new turn is the right-hand factor, so it acts in the wheel's own frame and adds to the
    // rotation already there.
    wheel.set_local_rotation(wheel.local_rotation() *
                             glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void SpinTyres::on_update() {
    if (const auto* run = GameManager::GM.get()) {
        spin_about_own_x(game_object(), wheel_spin_degrees(run->_speed, time().delta_time));
    }
}

} // namespace game
