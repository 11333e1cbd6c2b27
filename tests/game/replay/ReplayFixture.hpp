#pragma once

#include "engine/animation/AnimationController.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Slider.hpp"
#include "game/replay/Game.hpp"
#include "game/replay/ReplayPlayer.hpp"
#include "game/replay/ReplayRecord.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testing_support {

// While the replay records, puts its object at x = the tick number, so each
// snapshot says when it was taken; during playback it leaves the pose to the
// replay.
class TickMarker : public engine::Component {
    ENGINE_COMPONENT(TickMarker)
public:
    void on_update() override {
        if (game::Game::Game_Mode() == game::Game::Game_Modes::RECORD) {
            game_object().set_position({static_cast<float>(time().frame_count), 0.0f, 0.0f});
        }
    }
};

// A world with recorded objects and the replay controller with a hidden
// canvas and a slider. Objects recorded before the controller is made come
// before it in scene order, as the player's car does in the game, so
// playback has the last word on their pose in a tick.
class ReplayFixture : public ::testing::Test {
protected:
    using Mode = game::Game::Game_Modes;

    void SetUp() override {
        platform = std::make_unique<platform::HeadlessPlatform>();
        engine::Log::instance().clear();
    }

    engine::World& world() { return platform->world(); }
    void ticks(long long n) { platform->run_frames(n); }

    game::ReplayPlayer& controller(int max_lenght = 100) {
        auto& object = world().create_object("ReplayPlayer");
        player = &object.add_component<game::ReplayPlayer>();
        player->max_lenght = max_lenght;
        auto& canvas = world().create_object("Replay Canvas");
        canvas.add_component<engine::Canvas>();
        player->cnvs = canvas.handle();
        canvas.set_active(false);
        auto& bar = world().create_object("Replay Slider", &canvas);
        player->slider = engine::handle_of(bar.add_component<engine::Slider>());
        for (auto* record : world().find_components<game::ReplayRecord>(true)) {
            if (!record->oynatici) {
                record->oynatici = engine::handle_of(*player);
            }
        }
        return *player;
    }

    // A marked object with a recorder of the controller; `animator` adds a
    // state machine with parameters of every type.
    game::ReplayRecord& recorded(const std::string& name, bool animator = false) {
        auto& object = world().create_object(name);
        object.add_component<TickMarker>();
        auto& record = object.add_component<game::ReplayRecord>();
        if (player) {
            record.oynatici = engine::handle_of(*player);
        }
        if (animator) {
            auto& machine = object.add_component<engine::AnimationController>();
            machine.declare_bool("Braking", false);
            machine.declare_trigger("Honk");
            machine.declare_float("Lean", 0.0f);
            machine.declare_integer("Gear", 1);
            record.animasyon = engine::handle_of<engine::Animator>(machine);
        }
        return record;
    }

    static float x_of(const game::ReplayRecord& record) {
        return record.game_object().position().x;
    }
    static float held_x(const game::ReplayRecord& record, int index) {
        return record.held(index).Position().x;
    }

    static Mode mode() { return game::Game::Game_Mode(); }
    float time_scale() { return world().time().time_scale; }

    static bool logged(const std::string& text) {
        const auto lines = engine::Log::instance().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const engine::Log::Line& line) { return line.text == text; });
    }
    static long long count_logged(const std::string& text) {
        const auto lines = engine::Log::instance().lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&text](const engine::Log::Line& line) { return line.text == text; });
    }

    void tap(engine::Key key) {
        platform->input().press(key);
        ticks(1);
        platform->input().release(key);
    }

    std::unique_ptr<platform::HeadlessPlatform> platform;
    game::ReplayPlayer* player = nullptr;
};

} // namespace testing_support
