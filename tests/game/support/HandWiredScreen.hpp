#pragma once

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// For screens built by hand in a test: widgets made one by one and pointed at
// a component's fields through the same wiring a screen file uses.
namespace testing_support {

// An object carrying one widget component.
template <class W>
engine::GameObject& widget(engine::World& world, std::string name,
                           engine::GameObject* parent = nullptr) {
    auto& object = world.create_object(std::move(name), parent);
    object.add_component<W>();
    return object;
}

// Points a component's field at objects through its registered wiring.
template <class C>
void wire(C& component, std::string_view name, std::vector<engine::GameObject*> to) {
    const auto* info = C::static_type().find_wire(name);
    if (!info) {
        ADD_FAILURE() << C::static_type().name() << " registers no wiring " << name;
        return;
    }
    if (auto problem = info->wire(component, to)) {
        ADD_FAILURE() << name << ": " << *problem;
    }
}

// What every hand-built screen test reaches for in its headless platform.
class ScreenFixture : public ::testing::Test {
protected:
    void frames(long long n) { platform->run_frames(n); }
    void seconds(double s) {
        platform->run_frames(static_cast<long long>(s / platform->frame_time() + 0.5));
    }
    engine::World& world() { return platform->world(); }
    engine::MemoryStore& store() { return platform->store(); }
    game::OverAllGameManager& session() { return *game::OverAllGameManager::OA_GM; }
    // Button-click sounds played so far.
    int clicks() { return platform->mixer().start_count("click"); }
    // The analytics events sent so far, by name.
    std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const auto& event : platform->analytics().events()) {
            names.push_back(event.name);
        }
        return names;
    }
    static bool logged(engine::Log::Level level, std::string_view part) {
        const auto lines = engine::Log::instance().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.level == level && line.text.find(part) != std::string::npos;
        });
    }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

} // namespace testing_support
