#pragma once

#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace testing_support {

// A gameplay scene in a fresh headless platform, started from launch options.
class RunFixture : public ::testing::Test {
protected:
    using Options = std::initializer_list<std::pair<const char*, const char*>>;

    void TearDown() override { game::LaunchOptions::pending().clear(); }

    void start(Options options = {}) {
        game::LaunchOptions::pending().clear();
        for (const auto& [name, value] : options) {
            ASSERT_FALSE(game::LaunchOptions::pending().set(name, value)) << name << " " << value;
        }
        ASSERT_FALSE(game::LaunchOptions::pending().check());
        platform.reset(); // its singletons must be gone before the next scene
        platform = std::make_unique<platform::HeadlessPlatform>();
        game::register_scenes(platform->world());
        platform->world().open_scene("Level_1");
    }

    void frames(long long n) { platform->run_frames(n); }
    // Switches off the parts that put things in the car's way, for rules
    // that are checked on an empty road.
    void empty_road() {
        for (const char* type : {"TrafficSpawner", "PickUpsSpawner"}) {
            for (auto* component : platform->world().find_components_by_type(type)) {
                component->set_enabled(false);
            }
        }
    }
    game::GameManager& run() { return *game::GameManager::GM; }
    game::OverAllGameManager& session() { return *game::OverAllGameManager::OA_GM; }
    engine::GameObject& car() { return *run().Player; }

    // A registered field read by name, for the private ones.
    template <class T> static T field(const engine::Component& component, const char* name) {
        const auto* info = component.type().find_field(name);
        EXPECT_NE(info, nullptr) << name;
        return info ? info->read(component).template get<T>() : T{};
    }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

} // namespace testing_support
