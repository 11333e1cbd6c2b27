#pragma once

#include "engine/core/World.hpp"

namespace game {

// Drives a traffic car straight along the road at its own pace, slows it
// behind the car ahead, and removes it once the player has left it behind.
class TrafficMovement : public engine::Component {
    ENGINE_COMPONENT(TrafficMovement)
public:
    int ZSpeed = 0;
    engine::Handle<engine::GameObject> BrakeLights;

    void on_start() override;
    void on_late_update() override;
    void on_trigger_enter(engine::Collider& other) override;

    engine::Routine BrakeLightsRoutine();
    void TurnOffBrakeLights();

    static void describe(engine::TypeBuilder<TrafficMovement>& type);

private:
    engine::Handle<engine::GameObject> PlayerTrasform;

    void RemoveFromTraffic();
};

} // namespace game
