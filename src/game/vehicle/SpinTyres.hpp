#pragma once

#include "engine/core/World.hpp"

namespace game {

// Turns a wheel model about its own x axis with the run's speed, six degrees
// a second for each unit of speed; still when the run has stopped the car.
class SpinTyres : public engine::Component {
    ENGINE_COMPONENT(SpinTyres)
public:
    void on_update() override;
};

// The angle a wheel turns through in one frame at the run's speed.
float wheel_spin_degrees(float speed, float frame_seconds);

// Turns the object about its own x axis.
void spin_about_own_x(engine::GameObject& wheel, float degrees);

} // namespace game
