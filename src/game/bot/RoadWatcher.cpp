/*
 * Builds the RoadView snapshot that RoutePlanner::plan() takes as input. look() copies the
 * player's gauges from the two game managers, then sends the traffic cars still in play through
 * judge(), which compares each position with the sighting stored under that car's id to estimate
 * pace and drift. Those sightings are the state carried between looks, so one watcher must be kept
 * for the whole run; a new one would take every car for a fresh one.
 */
#include "game/bot/RoadWatcher.hpp"

#include "engine/core/World.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"

#include <algorithm>
#include <cmath>

namespace game::bot {
namespace {

// A car seen for the first time is taken to move at a middling pace.
constexpr float typical_pace = 24.0f;
// Metres a car may move between two looks before it is taken for another.
constexpr float jump = 30.0f;

Goal goal_of(MissionType type) {
    switch (type) {
    case MissionType::Overtake:
        return Goal::CloseCalls;
    case MissionType::Combo:
        return Goal::Combo;
    case MissionType::Distance:
        return Goal::Distance;
    case MissionType::CheckPoint:
        return Goal::Checkpoints;
    case MissionType::OnlyTimer:
        return Goal::Clock;
    case MissionType::None:
        break;
    }
    // None and any value outside the enum end up here.
    return Goal::Survive;
}

// Without a box collider the caller's defaults stay in place, so the outputs must be set
// beforehand.
void measure(const engine::GameObject& object, float& half_width, float& half_length) {
    if (const auto* box = object.get_component<engine::BoxCollider>()) {
        half_width = box->size().x / 2;
        half_length = box->size().z / 2;
    }
}

} // namespace

// Pace moves halfway to each new measurement, while drift takes the latest one unsmoothed. A fresh
// car starts at 24; if it is 3 m further on 0.1 s later, that measures 30 and its pace becomes 27.
SeenCar RoadWatcher::judge(std::uint64_t id, float x, float z, double now) {
    Sighting& last = seen[id];
    const bool fresh = last.at == 0;
    const double since = now - last.at;
    if (fresh) {
        last.pace = typical_pace;
    } else if (since > 0) {
        const float dz = z - last.z;
        const float dx = x - last.x;
        // After a longer jump the old pace and drift stand, but the new position is still stored,
        // so the next look measures from there.
        if (std::abs(dz) < jump && std::abs(dx) < jump) {
            const auto seconds = static_cast<float>(since);
            // Smoothed a little: a bump or a slow-down shows over a few looks.
            last.pace += (dz / seconds - last.pace) * 0.5f;
            last.drift = dx / seconds;
        }
    }
    // A second look at the same instant changes nothing, which also avoids dividing by zero.
    if (fresh || since > 0) {
        last.x = x;
        last.z = z;
        last.at = now;
    }
    SeenCar car;
    car.id = id;
    car.x = x;
    car.z = z;
    car.pace = last.pace;
    car.drift = last.drift;
    return car;
}

RoadView RoadWatcher::look(const engine::World& world) {
    RoadView view;
    const auto* run = GameManager::GM.get();
    const auto* settings = OverAllGameManager::OA_GM.get();
    if (!run || !settings || !run->Player) {
        return view;
    }
    const auto& car = *run->Player;
    view.x = car.position().x;
    view.z = car.position().z;
    measure(car, view.half_width, view.half_length);
    view.speed = run->_speed;
    // SteeringControl divides by the top speed, so it must not be 0.
    view.top_speed = static_cast<float>(std::max(run->MaxSpeed, 1));
    view.steering = run->RotationValue;
    view.steering_force = static_cast<float>(run->RotationForce);
    view.boost_tank = run->NOS_Available;
    view.boosting = run->NOS;
    view.braking = run->Brake;
    view.accelerating = run->Acceleration;
    view.two_way = settings->GameMode == 2;
    view.goal = goal_of(settings->_MissionType);
    view.timed = settings->GameMode == 3;
    view.time_left = run->TimeLeft();
    view.driving = !run->IsGameOver && run->LevelFailed == 0 && car.active_in_hierarchy();

    const double now = world.time().time + 1.0; // never 0, which marks a fresh sighting
    // Cars skipped here do not refresh their sighting, but one that returns within a second
    // resumes with its old pace.
    for (auto* traffic : world.find_all_with_tag("Traffic")) {
        if (traffic->is_destroyed() || !traffic->active_in_hierarchy()) {
            continue;
        }
        const auto* body = traffic->get_component<engine::BoxCollider>();
        if (body && !body->enabled()) {
            continue; // a wreck being cleared away: it no longer touches anything
        }
        SeenCar seen_car = judge(traffic->id(), traffic->position().x, traffic->position().z, now);
        measure(*traffic, seen_car.half_width, seen_car.half_length);
        view.traffic.push_back(seen_car);
    }
    for (const char* tag : {"Boost", "Cash"}) {
        for (auto* pickup : world.find_all_with_tag(tag)) {
            if (pickup->is_destroyed() || pickup->position().z < view.z) {
                continue;
            }
            view.pickups.push_back({pickup->position().x, pickup->position().z, tag[0] == 'B'});
        }
    }
    // Cars gone from the road are forgotten.
    std::erase_if(seen, [now](const auto& entry) { return entry.second.at < now - 1.0; });
    return view;
}

} // namespace game::bot
