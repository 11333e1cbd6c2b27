#pragma once

#include "engine/core/World.hpp"

#include <vector>

namespace game {

// Places a cash or boost pickup on the road ahead of the player every 10 s,
// from 3 s into the run until it is over, and removes each one 30 s after it
// was placed, collected or not. What a pickup does when touched is the
// player car's business.
class PickUpsSpawner : public engine::Component {
    ENGINE_COMPONENT(PickUpsSpawner)
public:
    // Tagged "Cash" or "Boost", each with a trigger volume.
    std::vector<engine::Template> Pickups;
    engine::Handle<engine::GameObject> Parent;
    engine::Handle<engine::GameObject> Player;

    void on_start() override;

    void CheckForNewPickup();
    int RandomTemplateIndex();
    float RandomXPosition();
    void spawnPickup(int templateIndex);
    engine::Routine deletePickupRoutine();
    void deletePickup();

    static void describe(engine::TypeBuilder<PickUpsSpawner>& type);

    // For inspection.
    const std::vector<engine::Handle<engine::GameObject>>& active_pickups() const {
        return ActivePickup;
    }

private:
    // Oldest first; a collected pickup keeps its entry until its removal is due.
    std::vector<engine::Handle<engine::GameObject>> ActivePickup;
    int DistanceFromPlayer = 200;
};

} // namespace game
