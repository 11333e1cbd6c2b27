/*
 * Late in each frame, copies the hood camera's view while its object is active, then decides
 * whether this object's own camera draws.
 */
#include "game/presentation/HoodCameraStandIn.hpp"

namespace game {

void HoodCameraStandIn::on_late_update() {
    auto* own = game_object().get_component<engine::Camera>();
    const auto* hood = Hood.get();
    if (!own) {
        return;
    }
    // Without a hood camera there is no view to hold.
    if (!hood) {
        own->set_enabled(false);
        return;
    }
    const auto& mount = hood->game_object();
    if (mount.active_in_hierarchy()) {
        game_object().set_position(mount.position());
        game_object().set_rotation(mount.rotation());
        own->field_of_view = hood->field_of_view;
        own->near_clip = hood->near_clip;
        own->far_clip = hood->far_clip;
        own->depth = hood->depth;
    }
    // Both are needed: the hood camera is still switched on, so it is the chosen view, but its
    // object is inactive.
    own->set_enabled(hood->enabled() && !mount.active_in_hierarchy());
}

void HoodCameraStandIn::describe(engine::TypeBuilder<HoodCameraStandIn>& type) {
    type.property("standing_in", [](const HoodCameraStandIn& self) {
        const auto* own = self.game_object().get_component<engine::Camera>();
        return own && own->enabled();
    });
}

} // namespace game
