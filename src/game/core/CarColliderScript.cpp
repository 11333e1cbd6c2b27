/*
 * Turns a fence contact into changes on the shared run state and a brief spark. on_trigger_enter()
 * filters by tag, then schedules DisableSpark() under the name that describe() registers.
 */
#include "game/core/CarColliderScript.hpp"

#include "engine/physics/Collider.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"

namespace game {

void CarColliderScript::on_trigger_enter(engine::Collider& other) {
    const auto& fence = other.game_object();
    const bool left = fence.compare_tag("Left_Fence");
    if (!left && !fence.compare_tag("Right_Fence")) {
        return;
    }
    sound::play(&AudioManager::DamageSound);
    show(bumpParticle, true);
    if (auto* run = GameManager::GM.get()) {
        // Sideways movement follows this value, so zeroing it drops the swing already built up.
        run->RotationValue = 0;
        (left ? run->CanGoLeft : run->CanGoRight) = false;
    }
    // Each touch schedules its own hiding, so the spark never outlasts the
    // first touch by more than a second.
    invoke("DisableSpark", 1.0);
}

// Hiding twice is harmless: touches at 0 and 0.6 s hide the spark at 1.0 and again at 1.6.
void CarColliderScript::DisableSpark() {
    show(bumpParticle, false);
}

void CarColliderScript::describe(engine::TypeBuilder<CarColliderScript>& type) {
    type.method("DisableSpark", &CarColliderScript::DisableSpark)
        .property("bumpParticle",
                  [](const CarColliderScript& self) { return is_shown(self.bumpParticle); });
}

} // namespace game
