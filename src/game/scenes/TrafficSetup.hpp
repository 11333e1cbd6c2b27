#pragma once

#include "engine/core/World.hpp"

namespace game {

class GameManager;

// The traffic of a run: the spawner with its car templates, and on every
// player car the close-call volume and the fence contact; the combo display
// goes on the gameplay canvas.
void add_traffic(engine::World& world, GameManager& run, engine::GameObject& canvas);

} // namespace game
