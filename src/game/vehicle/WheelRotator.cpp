/*
 * Rolls its wheel each frame through the two helpers from SpinTyres, and leaves it alone without a
 * GameManager.
 */
#include "game/vehicle/WheelRotator.hpp"

#include "engine/core/Time.hpp"
#include "game/core/GameManager.hpp"
#include "game/vehicle/SpinTyres.hpp"

namespace game {

void WheelRotator::on_update() {
    if (const auto* run = GameManager::GM.get()) {
        spin_about_own_x(game_object(), wheel_spin_degrees(run->_speed, time().delta_time));
    }
}

} // namespace game
