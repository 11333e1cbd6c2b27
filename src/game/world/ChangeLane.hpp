#pragma once

#include "engine/animation/AnimationController.hpp"
#include "engine/core/World.hpp"

#include <string>

namespace game {

// Moves a traffic car one lane to the side with its indicators on. Off until
// the spawner or the player's horn enables it; one car at a time decides.
class ChangeLane : public engine::Component {
    ENGINE_COMPONENT(ChangeLane)
public:
    // The lane-change token shared by all traffic of a scene; each scene
    // load resets it.
    static engine::ClassValue<bool> takeTurn;

    engine::Handle<engine::AnimationController> IndicatorAnimator;

    void on_start() override;
    void on_update() override;

    bool NoNearTraffic();
    // Sliding to the side right now.
    bool is_changing() const { return enabled() && turnvalue != 0; }
    float first_x() const { return Current_XPosition; }
    std::string GetTurnDirection();

    static void describe(engine::TypeBuilder<ChangeLane>& type);

private:
    float Current_XPosition = 0;
    float Target_XPosition = 0;
    std::string turnDirection;
    engine::Handle<engine::GameObject> PlayerTrasform;
    float turnvalue = 0;
    float turn_Rotation = 0;
    int PlayerDistanceThreshold = 0;
    int OtherTrafficDistanceThreshold = 0;

    void Indicate(const char* state);
    void Finish();
};

} // namespace game
