/*
 * Loads the main menu scene by name and exposes that one method to the engine.
 */
#include "game/menus/SettingsScript.hpp"

namespace game {

void SettingsScript::load_BackToMainMenu() {
    world().load_scene("MainMenuScene");
}

void SettingsScript::describe(engine::TypeBuilder<SettingsScript>& type) {
    type.method("load_BackToMainMenu", &SettingsScript::load_BackToMainMenu);
}

} // namespace game
