#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"
#include "game/vehicle/RCCPlayerMovement.hpp"

#include <string>

namespace game {

// Shows what the wheel-collider car measures and what the keyboard speed
// model publishes, each frame.
class ProvingGroundReadout : public engine::Component {
    ENGINE_COMPONENT(ProvingGroundReadout)
public:
    engine::Handle<RCCPlayerMovement> Car;
    engine::Handle<engine::Text> CarSpeed;
    engine::Handle<engine::Text> KeyboardSpeed;

    void on_update() override;

    static void describe(engine::TypeBuilder<ProvingGroundReadout>& type);
};

std::string car_speed_text(float currentSpeed);
std::string keyboard_speed_text(float speed);

} // namespace game
