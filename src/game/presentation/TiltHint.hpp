#pragma once

#include "engine/core/World.hpp"

namespace game {

// Tells the player how tilt steering works on this device: tilting it where
// it has an accelerometer, otherwise the keys or the mouse that stand in.
class TiltHint : public engine::Component {
    ENGINE_COMPONENT(TiltHint)
public:
    static constexpr const char* with_sensor = "Tilt to steer";
    static constexpr const char* without_sensor = "Arrow keys or mouse to steer";

    void on_update() override;

    static void describe(engine::TypeBuilder<TiltHint>& type);
};

} // namespace game
