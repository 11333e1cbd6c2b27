#pragma once

#include "engine/core/World.hpp"

namespace game {

// A keyboard speed model on the arrow keys: up raises the speed each frame,
// down lowers it, and letting go clamps it back into its limits. What it
// publishes, ten times its speed, is read by no other part of the game.
class SpeedControllerKeyboard : public engine::Component {
    ENGINE_COMPONENT(SpeedControllerKeyboard)
public:
    // The proving ground's; each scene load resets it.
    static inline engine::ClassValue<float> speed{engine::ResetAt::scene_load, 500.0f};
    float _speed = 25;

    void on_start() override;
    void on_update() override;

    static void describe(engine::TypeBuilder<SpeedControllerKeyboard>& type);

private:
    float IncreaseSpeedRatio = 0;
    float AccelerationForce = 0.5f;
    float BrakeForce = -2;
    int MaxSpeed = 150;
    int MinSpeed = 25;

    void ChangeSpeed();
    void ReadArrowKeys();
};

} // namespace game
