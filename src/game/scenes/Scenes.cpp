#include "game/scenes/Scenes.hpp"

#include "engine/core/World.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/GameplayScene.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/MenuScenes.hpp"

namespace game {

void register_scenes(engine::World& world) {
    world.register_scene("MainMenuScene", build_main_menu_scene);
    world.register_scene("GameModeSelection", build_game_mode_selection_scene);
    world.register_scene("Mission Selector", build_mission_selector_scene);
    world.register_scene("Garage", build_garage_scene);
    world.register_scene("MapSelector", build_map_selector_scene);
    world.register_scene("FreeCashScene", build_free_cash_scene);
    world.register_scene("Level_1", build_gameplay_scene);
}

engine::GameHooks hooks() {
    engine::GameHooks hooks;
    hooks.register_scenes = register_scenes;
    hooks.set_option = [](std::string_view name, std::string_view value) {
        return LaunchOptions::pending().set(name, value);
    };
    hooks.options = LaunchOptions::help();
    hooks.check_options = [] { return LaunchOptions::pending().check(); };
    hooks.option_warnings = [] { return LaunchOptions::pending().warnings(); };
    hooks.first_scene = [] {
        return std::string(LaunchOptions::pending().chooses_a_run() ? "Level_1" : "MainMenuScene");
    };
    hooks.on_focus_lost = [](engine::World&) {
        // Only a run being driven pauses; the results, revive offer and an open
        // pause panel stay as they are.
        auto* run = GameManager::GM.get();
        if (run && !run->IsGameOver && run->PausePanel && !run->PausePanel->active_self() &&
            !(run->RevivePanel && run->RevivePanel->active_self())) {
            run->PauseGame(true);
        }
    };
    return hooks;
}

} // namespace game
