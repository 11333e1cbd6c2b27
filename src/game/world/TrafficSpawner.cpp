/*
 * Decides on each fixed step whether a traffic car is due, from a countdown, the cap on cars and a
 * flag in GameManager, then draws a template and a lane and lets SpawnTraffic place the car at
 * SpawnAt. The session's GameMode chooses between same-way traffic with occasional lane changes
 * and two-way traffic. NumberOfCarsInTrafic goes up here and comes down in TrafficMovement, so the
 * cap holds only while both keep to that.
 */
#include "game/world/TrafficSpawner.hpp"

#include "engine/core/NumberFormat.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/world/ChangeLane.hpp"

#include <string>
#include <vector>

namespace game {

engine::ClassValue<int> TrafficSpawner::TrafficDensity{engine::ResetAt::world_made, 70};

void TrafficSpawner::on_start() {
    SpawnAt = 0;
    // No lane has index -1, so the first draw can take any of them.
    PreviousXIndex = -1;
    SpawnTimer = 0;
    // Starting at 5, for example, makes the fifth car the first to change lane.
    specialTrafficCounter = specialTrafficRandomNumber;
    if (GameManager::GM) {
        PlayerTrasform = GameManager::GM->Player;
    }
    if (session().GameMode == 2) {
        TrafficDensity = 70;
    }
}

float TrafficSpawner::SpawnInterval(float speed) {
    // Each bound belongs to the faster band: exactly 90 gives 1.2 s, not 1.36 s.
    if (speed < 90) {
        return 1.36f;
    }
    if (speed < 120) {
        return 1.2f;
    }
    if (speed < 150) {
        return 1.12f;
    }
    if (speed < 200) {
        return 0.85f;
    }
    return 0.7f;
}

void TrafficSpawner::on_fixed_update() {
    auto* run = GameManager::GM.get();
    if (!run || run->IsGameOver) {
        return;
    }
    // The timer runs on below zero while the cap or AvoidTrafficSpawning holds cars back, so the
    // next car comes on the first step after they let go.
    SpawnTimer -= time().fixed_delta_time;
    if (SpawnTimer > 0 || run->NumberOfCarsInTrafic >= run->MaximumNumberOfCars ||
        run->AvoidTrafficSpawning) {
        return;
    }
    // Without cars or lanes to draw from there is nothing to place.
    if (TrafficTemplates.empty() || RandomXPoints.empty() || !PlayerTrasform) {
        return;
    }
    SpawnTimer = SpawnInterval(run->_speed);
    // SpawnTraffic reads this z, so it has to be set before the call.
    SpawnAt = PlayerTrasform->position().z + run->SpawningDistanceFromPlayer;
    const int car = GetRandomTemplateIndex();
    const int lane = GetRandomXPosition();
    SpawnTraffic(car, lane);
}

int TrafficSpawner::GetRandomTemplateIndex() {
    if (TrafficTemplates.size() < 2) {
        return 0;
    }
    return world().random().range(0, static_cast<int>(TrafficTemplates.size()) - 1);
}

int TrafficSpawner::GetRandomXPosition() {
    // A single lane has to return here: the loop below draws until it finds a lane other than the
    // last one, which needs at least two.
    if (RandomXPoints.size() < 2) {
        return 0;
    }
    const int last = static_cast<int>(RandomXPoints.size()) - 1;
    int lane = world().random().range(0, last);
    while (lane == PreviousXIndex) {
        lane = world().random().range(0, last);
    }
    PreviousXIndex = lane;
    return lane;
}

void TrafficSpawner::SpawnTraffic(int TrafficCarIndex, int RandomXPositionIndex) {
    if (TrafficCarIndex < 0 || TrafficCarIndex >= static_cast<int>(TrafficTemplates.size()) ||
        RandomXPositionIndex < 0 ||
        RandomXPositionIndex >= static_cast<int>(RandomXPoints.size())) {
        return;
    }
    const auto& car = TrafficTemplates[static_cast<std::size_t>(TrafficCarIndex)];
    const float x = RandomXPoints[static_cast<std::size_t>(RandomXPositionIndex)];
    // The height comes from the template; only x and z are chosen here.
    const glm::vec3 at{x, car.position.y, SpawnAt};
    const int mode = session().GameMode;
    // Stays null in a mode other than 1, 2 or 3, and then nothing is placed or counted.
    engine::GameObject* spawned = nullptr;
    if (mode == 1 || mode == 3) {
        specialTrafficCounter -= 1;
        spawned = &world().instantiate(car, at, glm::quat(1, 0, 0, 0), Parent.get());
        if (specialTrafficCounter <= 0) {
            if (auto* lane_change = spawned->get_component<ChangeLane>()) {
                lane_change->set_enabled(true);
            }
            // With specialTrafficRandomNumber at 5 the next turn comes 5 to 8 cars later. The
            // counter starts again even if this car has no ChangeLane, so its turn lapses and does
            // not pass to the next car.
            specialTrafficCounter =
                world().random().range(specialTrafficRandomNumber, specialTrafficRandomNumber + 3);
        }
    } else if (mode == 2) {
        // Cars on the negative side get half a turn about the vertical axis, to match the negative
        // pace TrafficMovement gives them.
        const glm::quat facing = x < 0 ? glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))
                                       : glm::quat(1, 0, 0, 0);
        spawned = &world().instantiate(car, at, facing, Parent.get());
    }
    // Only cars that exist count towards the cap.
    if (spawned && GameManager::GM) {
        GameManager::GM->NumberOfCarsInTrafic += 1;
    }
}

void TrafficSpawner::describe(engine::TypeBuilder<TrafficSpawner>& type) {
    type.field("RandomXPoints", &TrafficSpawner::RandomXPoints)
        .field("SpawnTimer", &TrafficSpawner::SpawnTimer)
        .field("specialTrafficRandomNumber", &TrafficSpawner::specialTrafficRandomNumber)
        .field("PreviousXIndex", &TrafficSpawner::PreviousXIndex)
        .field("specialTrafficCounter", &TrafficSpawner::specialTrafficCounter)
        .field("SpawnAt", &TrafficSpawner::SpawnAt)
        .field("Parent", &TrafficSpawner::Parent)
        .property("TrafficDensity", [](const TrafficSpawner&) { return TrafficDensity.value(); })
        .property("templates",
                  [](const TrafficSpawner& self) {
                      return static_cast<int>(self.TrafficTemplates.size());
                  })
        // The cars sliding to the side now, by name and starting lane.
        .property("LaneChanges", [](const TrafficSpawner& self) {
            std::vector<std::string> changing;
            if (self.Parent) {
                // SpawnTraffic places the cars under Parent, so its children are the ones to look
                // through; without a Parent the list stays empty.
                for (const auto* car : self.Parent->children()) {
                    const auto* lane_change = car->get_component<ChangeLane>();
                    if (lane_change && lane_change->is_changing() && !car->is_destroyed()) {
                        changing.push_back(car->name() + " from " +
                                           engine::NumberFormat::general(lane_change->first_x()));
                    }
                }
            }
            return changing;
        });
}

} // namespace game
