#pragma once

#include "engine/physics/BoxCollider.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/world/ChangeLane.hpp"
#include "game/world/TrafficMovement.hpp"
#include "game/world/TrafficSpawner.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace traffic_testing {

// "Level_1" in a fresh headless world, with the spawner stopped on request so
// a test can place its own traffic from the scene's car templates.
class LevelTest : public ::testing::Test {
protected:
    using Options = std::initializer_list<std::pair<const char*, const char*>>;

    void TearDown() override { game::LaunchOptions::pending().clear(); }

    void start(Options options = {}, double frame_time = 1.0 / 60.0) {
        game::LaunchOptions::pending().clear();
        for (const auto& [name, value] : options) {
            ASSERT_FALSE(game::LaunchOptions::pending().set(name, value)) << name;
        }
        // The old world goes first: its long-lived objects would otherwise
        // keep the new ones from taking their place.
        platform.reset();
        platform::HeadlessOptions headless;
        headless.frame_time = frame_time;
        platform = std::make_unique<platform::HeadlessPlatform>(headless);
        game::register_scenes(world());
        ASSERT_TRUE(world().open_scene("Level_1"));
    }

    // The level with no traffic but what the test places.
    void start_quiet(Options options = {}, double frame_time = 1.0 / 60.0) {
        start(options, frame_time);
        spawner().set_enabled(false);
        frames(1);
    }

    void frames(long long n) { platform->run_frames(n); }
    engine::World& world() { return platform->world(); }
    game::GameManager& run() { return *game::GameManager::GM; }
    game::OverAllGameManager& session() { return *game::OverAllGameManager::OA_GM; }
    engine::GameObject& player() { return *run().Player; }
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

    // A registered field read by name, for the private ones.
    template <class T> static T field(const engine::Component& component, const char* name) {
        const auto* info = component.type().find_field(name);
        EXPECT_NE(info, nullptr) << name;
        return info ? info->read(component).template get<T>() : T{};
    }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

} // namespace traffic_testing
