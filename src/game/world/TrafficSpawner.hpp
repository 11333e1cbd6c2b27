#pragma once

#include "engine/core/World.hpp"

#include <vector>

namespace game {

// Places the traffic 280 m ahead of the player, one car at a time, never in
// the lane of the car before, faster as the player speeds up. Every few cars
// of the one-way modes changes lane; in the two-way mode the cars on the left
// half face the player.
class TrafficSpawner : public engine::Component {
    ENGINE_COMPONENT(TrafficSpawner)
public:
    // Written by the modes and missions but not consulted: the traffic keeps
    // one rhythm whatever the setting. The mission screen sets it for the
    // level it loads next, so only a new world resets it.
    static engine::ClassValue<int> TrafficDensity;

    std::vector<engine::Template> TrafficTemplates;
    std::vector<float> RandomXPoints;
    float SpawnTimer = 0;
    int specialTrafficRandomNumber = 0;
    engine::Handle<engine::GameObject> Parent;

    void on_start() override;
    void on_fixed_update() override;

    int GetRandomTemplateIndex();
    int GetRandomXPosition();
    void SpawnTraffic(int TrafficCarIndex, int RandomXPositionIndex);

    // Seconds between two cars at this speed.
    static float SpawnInterval(float speed);

    static void describe(engine::TypeBuilder<TrafficSpawner>& type);

private:
    engine::Handle<engine::GameObject> PlayerTrasform;
    int PreviousXIndex = -1;
    int specialTrafficCounter = 0;
    float SpawnAt = 0;
};

} // namespace game
