#pragma once

#include "engine/animation/AnimationController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/world/TrafficMovement.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace testing_support {

// "Level_1" in a fresh headless platform (the run's statics expire with their
// world), started from launch options, with the spawned traffic taken away so
// that only the cars a test places can touch the player.
class GameplayFixture : public ::testing::Test {
protected:
    using Options = std::initializer_list<std::pair<const char*, const char*>>;

    void SetUp() override { game::LaunchOptions::pending().clear(); }
    void TearDown() override { game::LaunchOptions::pending().clear(); }

    // `before` runs on the fresh platform before the scene opens (store presets).
    void start(Options options = {},
               const std::function<void(platform::HeadlessPlatform&)>& before = {}) {
        game::LaunchOptions::pending().clear();
        for (const auto& [name, value] : options) {
            ASSERT_FALSE(game::LaunchOptions::pending().set(name, value)) << name << " " << value;
        }
        ASSERT_FALSE(game::LaunchOptions::pending().check());
        platform = std::make_unique<platform::HeadlessPlatform>();
        if (before) {
            before(*platform);
        }
        game::register_scenes(platform->world());
        platform->world().open_scene("Level_1");
        no_spawned_traffic();
    }

    void no_spawned_traffic() {
        auto& world = platform->world();
        for (auto* spawner : world.find_components_by_type("TrafficSpawner")) {
            world.destroy(spawner->game_object());
        }
        for (auto* car : world.find_all_with_tag("Traffic")) {
            world.destroy(*car);
        }
    }

    void frames(long long n) { platform->run_frames(n); }
    void seconds(double s) {
        platform->run_frames(static_cast<long long>(s / platform->frame_time() + 0.5));
    }
    game::GameManager& run() { return *game::GameManager::GM; }
    game::OverAllGameManager& session() { return *game::OverAllGameManager::OA_GM; }
    engine::GameObject& car() { return *run().Player; }
    engine::MemoryStore& store() { return platform->store(); }

    // Lets the ad service report everything it owes and the game hear of it.
    void deliver_ads() {
        platform->ads().deliver_all();
        frames(1);
    }

    // A traffic car standing where the player's car is, so the next physics
    // step brings them into contact.
    engine::GameObject& traffic_at(glm::vec3 at) {
        auto& world = platform->world();
        auto& traffic = world.create_object("Test Traffic");
        traffic.set_tag("Traffic");
        traffic.set_layer(8);
        traffic.set_position(at);
        traffic.add_component<engine::Rigidbody>();
        traffic.add_component<engine::BoxCollider>(glm::vec3(2.0f, 1.4f, 4.0f),
                                                   glm::vec3(0, 0.7f, 0));
        traffic.add_component<game::TrafficMovement>();
        auto& reset = traffic.add_component<engine::AnimationController>();
        reset.add_state("TrafficCar_reset", 1.0f);
        reset.set_enabled(false);
        run().NumberOfCarsInTrafic += 1;
        return traffic;
    }

    // Drives into a car at the given speed, on the given side of the road.
    engine::GameObject& hit_traffic(float speed, float x = 2.5f) {
        car().set_position({x, 0.0f, car().position().z});
        run()._speed = speed;
        run().RotationValue = 0;
        auto& traffic = traffic_at(car().position() + glm::vec3(0, 0, 1.0f));
        // One frame long enough to owe a physics step: the contact comes
        // before the car's tick, as it would at any frame rate.
        const double frame_time = platform->frame_time();
        platform->set_frame_time(0.02);
        frames(1);
        platform->set_frame_time(frame_time);
        return traffic;
    }

    // A registered field read by name, for the private ones.
    template <class T> static T field(const engine::Component& component, const char* name) {
        const auto* info = component.type().find_field(name);
        EXPECT_NE(info, nullptr) << name;
        return info ? info->read(component).template get<T>() : T{};
    }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

} // namespace testing_support
