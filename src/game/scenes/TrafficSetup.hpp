#pragma once

#include "engine/core/World.hpp"

namespace game {

class GameManager;

// The traffic of a run: the spawner with its car templates, and on every
// player car the close-call volume, showing its combos on the gameplay
// canvas's combo display, and the fence contact.
void add_traffic(engine::World& world, GameManager& run, engine::GameObject& canvas);

} // namespace game
