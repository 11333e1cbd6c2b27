#pragma once

#include "engine/core/World.hpp"

namespace game {

// Turns its object slowly about the vertical axis: the garage's stand, so
// the player sees a car from every side.
class Turntable : public engine::Component {
    ENGINE_COMPONENT(Turntable)
public:
    float DegreesPerSecond = 18.0f;

    void on_update() override;

    static void describe(engine::TypeBuilder<Turntable>& type);
};

} // namespace game
