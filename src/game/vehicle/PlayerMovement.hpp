#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/PopUpStack.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace game {

// The player's car: its speed model, forward motion, steering by buttons or
// tilt, the horn, and what its contacts with traffic, pickups and gates do.
// The car is placed by this component each frame, not by physics.
class PlayerMovement : public engine::Component {
    ENGINE_COMPONENT(PlayerMovement)
public:
    float TiltX = 0;
    engine::Handle<engine::Text> DistanceText;
    engine::Handle<engine::GameObject> body;
    engine::Handle<engine::GameObject> DamageParticle;
    engine::Handle<engine::GameObject> HornLights;
    engine::Handle<engine::GameObject> CheckPointPopUp;
    // What a pickup shows; copies go on the run's pop-up stack, as the
    // checkpoint's do.
    engine::Handle<engine::GameObject> PickupPopUp;
    engine::Handle<PopUpStack> PopUps;
    engine::Handle<engine::Image> NOS_Bar;
    engine::Handle<engine::Text> SpeedText;
    int MinSpeed = 25;
    float AccelerationForce = 0.2f;
    float BrakeForce = -0.5f;
    float NOSForce = 0.3f;
    engine::Handle<engine::GameObject> BrakeLights;
    engine::Handle<engine::GameObject> NOS_obj;
    std::uint32_t EnemyChangeLaneRayCast = 0;

    void on_start() override;
    void on_update() override;
    void on_collision_enter(engine::Collider& other) override;
    void on_trigger_enter(engine::Collider& other) override;

    void Move();
    void SpeedCalculator();
    void Steer();
    void SteerByButtons();
    void SteerByTilt();
    engine::Routine StopAnimation();
    engine::Routine DestroyTrafficCar_Wait(engine::Handle<engine::GameObject> trafficCar);

    static void describe(engine::TypeBuilder<PlayerMovement>& type);

private:
    float MaxRotation = 20;
    float SpeedBalancer = 2.2f;
    float MaxTilt = 0.5f;
    float TiltSmoothness = 0;
    bool canGoForward = true;
    // The height the scene put the car at, on the road; a revive returns to it.
    float roadHeight = 0;
    // What the horn ray hit last, if it still exists.
    engine::Handle<engine::GameObject> hit;
    // Where a fence stopped the car, while it still rides along that fence.
    std::optional<float> leftFenceX;
    std::optional<float> rightFenceX;
    // The wreck's knock: which way it swings, how long since the crash, and
    // the speed the read-out falls from.
    float knockSide = 0;
    float knockSeconds = 0;
    float speedAtCrash = 0;

    void CarSetUp();
    void HornStep();
    void ForwardDisplacement();
    void FenceSlide();
    void Straighten();
    void Wrecked();
    void Crash(engine::GameObject& trafficCar);
    void PlaceDamageAt(const engine::GameObject& trafficCar);
    void NudgeAhead(engine::GameObject& trafficCar, const engine::Collider& body);
    float ClosingSpeed(const engine::GameObject& trafficCar) const;
    void CheckPointContact(engine::Collider& gate);
    void PickupPopUp_show(const std::string& text, glm::vec4 colour);
};

} // namespace game
