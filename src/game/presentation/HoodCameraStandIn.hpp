#pragma once

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

namespace game {

// Keeps the hood view on screen while its car is switched off: pausing
// deactivates the car, and the hood camera rides on it, so without a stand-in
// the screen behind the pause panel would go black. It copies the hood
// camera's pose and lens while the car is on and takes over, holding that
// last view, while the hood camera is the chosen one but cannot draw.
class HoodCameraStandIn : public engine::Component {
    ENGINE_COMPONENT(HoodCameraStandIn)
public:
    engine::Handle<engine::Camera> Hood;

    void on_late_update() override;

    static void describe(engine::TypeBuilder<HoodCameraStandIn>& type);
};

} // namespace game
