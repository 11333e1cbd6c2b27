/*
 * Builds the menu scenes, each from the persistent objects, one object carrying the scene's
 * components, and a screen file wired to them. The components are created before load_screen,
 * which receives their addresses. Whatever touches a wired widget, such as the steering buttons or
 * the mission badges, has to come after the load. The scenes share no state here beyond what the
 * persistent objects hold.
 */
#include "game/scenes/MenuScenes.hpp"

#include "engine/core/World.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/menus/GameMode_Select.hpp"
#include "game/menus/GarageManager.hpp"
#include "game/menus/Locker.hpp"
#include "game/menus/MainMenuScript.hpp"
#include "game/menus/MapSelector.hpp"
#include "game/menus/MenuHeader.hpp"
#include "game/menus/MissionSelectorScript.hpp"
#include "game/menus/SettingsScript.hpp"
#include "game/rewards/FreeCashManager.hpp"
#include "game/rewards/Share.hpp"
#include "game/rewards/SponserUrls.hpp"
#include "game/scenes/PersistentObjects.hpp"
#include "game/scenes/ScreenFiles.hpp"
#include "game/scenes/Showroom.hpp"

namespace game {

void build_main_menu_scene(engine::World& world) {
    // The session is kept by reference because the steering buttons below are set from it.
    const OverAllGameManager& session = add_persistent_objects(world);
    auto& object = world.create_object("MainMenuScript");
    auto& menu = object.add_component<MainMenuScript>();
    object.add_component<SettingsScript>();
    auto& share = object.add_component<Share>();
    auto& tile = object.add_component<SponserUrls>();
    auto& header = object.add_component<MenuHeader>();
    load_screen(world, "main_menu", {&menu, &share, &tile, &header});
    // The steering in force is the choice that cannot be pressed again.
    const bool tilt = session.ControlType_obj == ControlType::Tilt;
    // Done after the load, since the buttons are reached through fields the screen wires. With
    // tilt in force, btn_Tilt is disabled and btn_paddle can be pressed.
    menu.btn_Tilt->interactable = !tilt;
    menu.btn_paddle->interactable = tilt;
}

void build_game_mode_selection_scene(engine::World& world) {
    add_persistent_objects(world);
    auto& object = world.create_object("GameMode_Select");
    auto& select = object.add_component<GameMode_Select>();
    auto& header = object.add_component<MenuHeader>();
    load_screen(world, "game_mode_selection", {&select, &header});
}

void build_mission_selector_scene(engine::World& world) {
    add_persistent_objects(world);
    auto& object = world.create_object("MissionSelectorScript");
    auto& missions = object.add_component<MissionSelectorScript>();
    auto& header = object.add_component<MenuHeader>();
    load_screen(world, "mission_selector", {&missions, &header});
    // Each mission's badge marks it locked until the screen makes it pressable.
    for (const auto& level : missions.Levels) {
        // The badge is looked up by name among the button's children, and a level without one is
        // passed over, so renaming it in the screen file would silently drop its Locker.
        if (auto* badge = level->game_object().find_child("Badge")) {
            badge->add_component<Locker>();
        }
    }
}

void build_garage_scene(engine::World& world) {
    add_persistent_objects(world);
    auto& object = world.create_object("GarageManager");
    auto& garage = object.add_component<GarageManager>();
    auto& header = object.add_component<MenuHeader>();
    // The cars are 3D models on the stand behind the screen, not widgets.
    garage.Cars = add_showroom(world);
    // The showroom cars are already in place when the screen is wired to the garage.
    load_screen(world, "garage", {&garage, &header});
}

void build_map_selector_scene(engine::World& world) {
    add_persistent_objects(world);
    auto& object = world.create_object("MapSelector");
    auto& maps = object.add_component<MapSelector>();
    auto& header = object.add_component<MenuHeader>();
    load_screen(world, "map_selector", {&maps, &header});
}

// The plain pattern: nothing needs adjusting once the screen is loaded.
void build_free_cash_scene(engine::World& world) {
    add_persistent_objects(world);
    auto& object = world.create_object("FreeCashManager");
    auto& free_cash = object.add_component<FreeCashManager>();
    auto& header = object.add_component<MenuHeader>();
    load_screen(world, "free_cash", {&free_cash, &header});
}

} // namespace game
