#pragma once

namespace engine {
class World;
}

namespace game {

// The menu screens, each a scene of its own: the screen component, its
// screen file, and the objects every first scene holds.
void build_main_menu_scene(engine::World& world);
void build_game_mode_selection_scene(engine::World& world);
void build_mission_selector_scene(engine::World& world);
void build_garage_scene(engine::World& world);
void build_map_selector_scene(engine::World& world);
void build_free_cash_scene(engine::World& world);

} // namespace game
