#pragma once

#include "RunFixture.hpp"
#include "engine/animation/AnimationController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "game/world/TrafficMovement.hpp"

#include <functional>

namespace testing_support {

// "Level_1" in a fresh headless platform (the run's statics expire with their
// world), started from launch options, with the spawned traffic taken away so
// that only the cars a test places can touch the player.
class GameplayFixture : public RunFixture {
protected:
    void start(Options options = {},
               const std::function<void(platform::HeadlessPlatform&)>& before = {}) {
        RunFixture::start(options, StartWith{1.0 / 60.0, before});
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
};

} // namespace testing_support
