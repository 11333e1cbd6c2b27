#pragma once

#include "engine/core/World.hpp"
#include "engine/physics/WheelCollider.hpp"

namespace game {

// Puts its object where the wheel collider on the same object says the wheel
// is. The collider's object is also the top of its suspension, so this belongs
// on a wheel whose mount may move with it, not on a car's drive wheels.
class wheelSuspension : public engine::Component {
    ENGINE_COMPONENT(wheelSuspension)
public:
    void on_start() override;
    void on_update() override;

private:
    engine::Handle<engine::WheelCollider> wc;
};

} // namespace game
