#pragma once

#include "engine/core/GameHooks.hpp"

namespace engine {
class World;
}

namespace game {

// Registers every scene of the game under its name.
void register_scenes(engine::World& world);

// The game as a front end sees it: its scenes and its launch options.
engine::GameHooks hooks();

} // namespace game
