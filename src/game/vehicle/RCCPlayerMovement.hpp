#pragma once

#include "engine/core/World.hpp"
#include "engine/physics/WheelCollider.hpp"

namespace game {

// A car driven through its wheel colliders from the "Vertical", "Horizontal"
// and "Jump" axes: rear-wheel drive, front-wheel steering, brakes on all four.
// The wheel models follow their colliders every frame.
class RCCPlayerMovement : public engine::Component {
    ENGINE_COMPONENT(RCCPlayerMovement)
public:
    engine::Handle<engine::WheelCollider> WheelFL;
    engine::Handle<engine::WheelCollider> WheelFR;
    engine::Handle<engine::WheelCollider> WheelBL;
    engine::Handle<engine::WheelCollider> WheelBR;
    engine::Handle<engine::GameObject> FL;
    engine::Handle<engine::GameObject> FR;
    engine::Handle<engine::GameObject> BL;
    engine::Handle<engine::GameObject> BR;
    float topSpeed = 250;
    float maxTorque = 200;
    float maxSteerAngle = 45;
    float currentSpeed = 0;
    float maxBrakeTorque = 2200;

    void on_start() override {}
    void on_fixed_update() override;
    void on_update() override;

    static void describe(engine::TypeBuilder<RCCPlayerMovement>& type);

private:
    float Forward = 0;
    float Turn = 0;
    float Brake = 0;

    void ReadAxes();
    void Steer();
    void MeasureSpeed();
    void Drive();
    void ApplyBrakes();
};

} // namespace game
