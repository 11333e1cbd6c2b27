#pragma once

#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace testing_support {

struct StartWith {
    double frame_time = 1.0 / 60.0;
    // Runs on the fresh platform before the scene opens (store presets).
    std::function<void(platform::HeadlessPlatform&)> before;
};

// A gameplay scene in a fresh headless platform, started from launch options.
class RunFixture : public ::testing::Test {
protected:
    using Options = std::initializer_list<std::pair<const char*, const char*>>;

    void start(Options options = {}) { start(options, StartWith{}); }
    // Options given while no world lives are the next world's, as on the
    // command line.
    void start(Options options, const StartWith& with) {
        platform.reset();
        for (const auto& [name, value] : options) {
            ASSERT_FALSE(game::LaunchOptions::pending().set(name, value)) << name << " " << value;
        }
        ASSERT_FALSE(game::LaunchOptions::pending().check());
        platform::HeadlessOptions headless;
        headless.frame_time = with.frame_time;
        platform = std::make_unique<platform::HeadlessPlatform>(headless);
        if (with.before) {
            with.before(*platform);
        }
        game::register_scenes(platform->world());
        ASSERT_TRUE(platform->world().open_scene("Level_1"));
    }

    void frames(long long n) { platform->run_frames(n); }
    void seconds(double s) {
        platform->run_frames(static_cast<long long>(s / platform->frame_time() + 0.5));
    }
    engine::World& world() { return platform->world(); }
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
