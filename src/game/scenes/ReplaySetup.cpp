#include "game/scenes/ReplaySetup.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "game/core/GameManager.hpp"
#include "game/replay/ReplayCameraRig.hpp"
#include "game/replay/ReplayPlayer.hpp"
#include "game/replay/ReplayRecord.hpp"
#include "game/scenes/GameplayHud.hpp"
#include "game/scenes/ScreenFiles.hpp"
#include "game/world/PickUpsSpawner.hpp"
#include "game/world/TrafficSpawner.hpp"

#include <utility>

namespace game {
namespace {

// Ten seconds at 60 ticks a second: enough to watch the crash that ended
// the attempt.
constexpr int replay_ticks = 600;

void add_recorder(engine::GameObject& object, engine::Handle<ReplayPlayer> player) {
    auto& record = object.add_component<ReplayRecord>();
    record.oynatici = std::move(player);
    if (auto* animator = object.get_component<engine::Animator>()) {
        record.animasyon = engine::handle_of(*animator);
    }
}

// Copies register with the controller at their own scene start.
engine::Template recorded(engine::Template what, engine::Handle<ReplayPlayer> player) {
    what.build = [build = std::move(what.build), player](engine::GameObject& root) {
        build(root);
        add_recorder(root, player);
    };
    return what;
}

void record_spawned(engine::World& world, const engine::Handle<ReplayPlayer>& player) {
    for (auto* spawner : world.find_components<TrafficSpawner>(true)) {
        for (auto& what : spawner->TrafficTemplates) {
            what = recorded(std::move(what), player);
        }
    }
    for (auto* spawner : world.find_components<PickUpsSpawner>(true)) {
        for (auto& what : spawner->Pickups) {
            what = recorded(std::move(what), player);
        }
    }
}

void record_player_cars(GameManager& run, const engine::Handle<ReplayPlayer>& player) {
    for (const auto& car : run.PlayerCars) {
        if (!car) {
            continue;
        }
        add_recorder(*car, player);
        // The body rolls and leans on its own when the car steers.
        if (auto* body = car->find_child("Body")) {
            add_recorder(*body, player);
        }
    }
}

engine::Handle<engine::Camera> lens(engine::GameObject& object, float field_of_view) {
    auto& camera = object.add_component<engine::Camera>();
    camera.field_of_view = field_of_view;
    // Above the chase camera when switched on.
    camera.depth = 2;
    camera.set_enabled(false);
    return engine::handle_of(camera);
}

// Behind the car is the chase camera; the other two ride on a rig that
// follows the car along the road.
std::vector<engine::Handle<engine::Camera>> replay_cameras(engine::World& world, GameManager& run) {
    std::vector<engine::Handle<engine::Camera>> cameras;
    if (auto* chase = world.find_with_tag("MainCamera")) {
        if (auto* camera = chase->get_component<engine::Camera>()) {
            cameras.push_back(engine::handle_of(*camera));
        }
    }
    auto& rig = world.create_object("Replay Camera Rig");
    // Follows the replayed car while the run holds still.
    rig.set_runs_while_held(true);
    rig.add_component<ReplayCameraRig>().targets = run.PlayerCars;
    auto& beside = world.create_object("Replay Roadside Camera", &rig);
    beside.set_local_position({13.0f, 2.5f, 9.0f});
    beside.set_local_euler_angles({6.0f, -125.0f, 0.0f});
    cameras.push_back(lens(beside, 50.0f));
    auto& above = world.create_object("Replay Above Camera", &rig);
    above.set_local_position({0.0f, 32.0f, -18.0f});
    above.set_local_euler_angles({60.0f, 0.0f, 0.0f});
    cameras.push_back(lens(above, 55.0f));
    return cameras;
}

// The run holds still while it is watched, so a replay opened from the pause
// panel closes onto the pause panel with the run still paused.
void add_openers(engine::World& world, ReplayPlayer& player, engine::GameObject& canvas) {
    load_screen(world, "replay_pause_button", {&player}, &hud_widget(canvas, "PausePanel"));
    load_screen(world, "replay_results_button", {&player}, &hud_widget(canvas, "GameOverScreen"));
}

} // namespace

void add_replay(engine::World& world, GameManager& run) {
    auto& object = world.create_object("ReplayPlayer");
    auto& player = object.add_component<ReplayPlayer>();
    player.max_lenght = replay_ticks;
    player.kameralar = replay_cameras(world, run);
    load_screen(world, "replay", {&player}).set_active(false);
    if (auto* animator = run.MyGamePlayAnimator.get()) {
        auto& canvas = animator->game_object();
        add_openers(world, player, canvas);
        if (auto* screen = canvas.get_component<engine::Canvas>()) {
            player.hidden_while_open.push_back(engine::handle_of(*screen));
        }
    }

    const auto handle = engine::handle_of(player);
    record_player_cars(run, handle);
    // The chase camera is replayed too, so that it shows the car it chased.
    if (auto* chase = world.find_with_tag("MainCamera")) {
        add_recorder(*chase, handle);
    }
    record_spawned(world, handle);
}

} // namespace game
