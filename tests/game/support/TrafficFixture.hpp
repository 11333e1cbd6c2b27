#pragma once

#include "RunFixture.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "game/world/ChangeLane.hpp"
#include "game/world/TrafficMovement.hpp"
#include "game/world/TrafficSpawner.hpp"

namespace traffic_testing {

// "Level_1" in a fresh headless world, with the spawner stopped on request so
// a test can place its own traffic from the scene's car templates.
class LevelTest : public testing_support::RunFixture {
protected:
    void start(Options options = {}, double frame_time = 1.0 / 60.0) {
        RunFixture::start(options, testing_support::StartWith{frame_time, {}});
    }

    // The level with no traffic but what the test places.
    void start_quiet(Options options = {}, double frame_time = 1.0 / 60.0) {
        start(options, frame_time);
        spawner().set_enabled(false);
        frames(1);
    }

    engine::GameObject& player() { return car(); }
    game::TrafficSpawner& spawner() { return *world().find_component<game::TrafficSpawner>(); }

    // A car of the scene's template `kind` (0 hatchback ... 4 bus), at a
    // place relative to the player, counted as live traffic.
    engine::GameObject& place(int kind, float x, float ahead, float turn_degrees = 0) {
        const auto& templates = spawner().TrafficTemplates;
        auto& car = world().instantiate(
            templates.at(static_cast<std::size_t>(kind)), {x, 0.0f, player().position().z + ahead},
            glm::angleAxis(glm::radians(turn_degrees), glm::vec3(0, 1, 0)), spawner().Parent.get());
        run().NumberOfCarsInTrafic += 1;
        return car;
    }

    static game::TrafficMovement& movement(engine::GameObject& car) {
        return *car.get_component<game::TrafficMovement>();
    }
    static game::ChangeLane& lane_change(engine::GameObject& car) {
        return *car.get_component<game::ChangeLane>();
    }
    static engine::BoxCollider& close_call_collider(engine::GameObject& car) {
        return *car.find_child("Close Call Collider")->get_component<engine::BoxCollider>();
    }
};

} // namespace traffic_testing
