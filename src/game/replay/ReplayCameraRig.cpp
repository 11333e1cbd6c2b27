/*
 * Takes only z from the first active target, and stays where it is when none is active.
 */
#include "game/replay/ReplayCameraRig.hpp"

namespace game {

void ReplayCameraRig::on_late_update() {
    for (const auto& target : targets) {
        if (auto* car = target.get(); car && car->active_in_hierarchy()) {
            game_object().set_position({0.0f, 0.0f, car->position().z});
            return;
        }
    }
}

} // namespace game
