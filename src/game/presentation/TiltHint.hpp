#pragma once

#include "engine/core/World.hpp"

namespace game {

// Tells the player how tilt steering works on this device: tilting it where
// it has an accelerometer, otherwise the keys or the mouse that stand in.
// Where nothing can (a phone without its sensor, or not allowed to read it)
// it says so and shows the steering buttons beside it, which then steer.
class TiltHint : public engine::Component {
    ENGINE_COMPONENT(TiltHint)
public:
    static constexpr const char* with_sensor = "Tilt to steer";
    static constexpr const char* without_sensor = "Arrow keys or mouse to steer";
    static constexpr const char* without_tilt = "No motion sensor: steer with the buttons";

    // Shown while tilt cannot steer.
    engine::Handle<engine::GameObject> SteeringButtons;

    // How far up the hint moves to clear the buttons, in reference pixels.
    static constexpr float above_buttons = 150.0f;

    void on_update() override;

    static void describe(engine::TypeBuilder<TiltHint>& type);

private:
    bool raised_ = false;
};

} // namespace game
