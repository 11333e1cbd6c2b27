/*
 * Connects the game to the front end that runs it: scene builders go into the world under their
 * names, and a table of callbacks covers launch options, replays, bot runs, invariant checks and
 * loss of focus. The option callbacks and the choice of first scene both go through
 * LaunchOptions::pending(), so options have to be set before the first scene is asked for.
 */
#include "game/scenes/Scenes.hpp"

#include "engine/core/World.hpp"
#include "game/bot/BotRun.hpp"
#include "game/core/GameManager.hpp"
#include "game/diagnostics/InvariantChecker.hpp"
#include "game/scenes/FrameRateReadouts.hpp"
#include "game/scenes/GameplayScene.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/MenuScenes.hpp"
#include "game/scenes/ProvingGround.hpp"
#include "game/scenes/ReplayCommands.hpp"
#include "game/scenes/RunStateText.hpp"

namespace game {

void register_scenes(engine::World& world) {
    // Wraps the builder in the frame rate readouts before registering it; a scene registered on
    // the world directly would go without them.
    auto add = [&world](const char* name, engine::SceneBuilder build) {
        world.register_scene(name, with_frame_rate_readouts(std::move(build)));
    };
    add("MainMenuScene", build_main_menu_scene);
    add("GameModeSelection", build_game_mode_selection_scene);
    add("Mission Selector", build_mission_selector_scene);
    add("Garage", build_garage_scene);
    add("MapSelector", build_map_selector_scene);
    add("FreeCashScene", build_free_cash_scene);
    add("Level_1", build_gameplay_scene);
    add("Proving Ground", build_proving_ground_scene);
}

engine::GameHooks hooks() {
    engine::GameHooks hooks;
    hooks.register_scenes = register_scenes;
    hooks.set_option = [](std::string_view name, std::string_view value) {
        return LaunchOptions::pending().set(name, value);
    };
    hooks.options = LaunchOptions::help();
    hooks.scenario_commands = replay_scenario_commands();
    hooks.run_state = run_state_text;
    hooks.check_options = [] { return LaunchOptions::pending().check(); };
    hooks.option_warnings = [] { return LaunchOptions::pending().warnings(); };
    // Decided when the hook is called, not while this table is filled, so options set in between
    // still count.
    hooks.first_scene = [] {
        return std::string(LaunchOptions::pending().chooses_a_run() ? "Level_1" : "MainMenuScene");
    };
    hooks.play_bot = [](engine::World& world, const engine::BotRequest& request,
                        const std::function<void()>& next_frame) {
        return bot::BotRun::play(world, request, next_frame).to_json();
    };
    hooks.watch_invariants = [](engine::World& world) {
        // Shared by the world, which gets it as a system, and the returned function, whose
        // captured pointer keeps the checker alive for as long as the function is held.
        auto checker = std::make_shared<InvariantChecker>();
        world.add_system(checker);
        return std::function<std::optional<std::string>()>([checker] { return checker->breach(); });
    };
    hooks.on_focus_lost = [](engine::World&) {
        // Only a run being driven pauses; the results, revive offer and an open
        // pause panel stay as they are.
        auto* run = GameManager::GM.get();
        // Outside a run GM is null and nothing happens. A run without a pause panel is not paused
        // either, while a missing revive panel does not prevent the pause.
        if (run && !run->IsGameOver && run->PausePanel && !run->PausePanel->active_self() &&
            !(run->RevivePanel && run->RevivePanel->active_self())) {
            run->PauseGame(true);
        }
    };
    return hooks;
}

} // namespace game
