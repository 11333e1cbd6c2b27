#pragma once

#include "engine/core/World.hpp"

namespace game {

class GameManager;

// What a run pays out: the pickups spawner with its cash and boost pickups,
// and the results panel with rank promotion on the gameplay canvas.
void add_pickups_and_results(engine::World& world, GameManager& run, engine::GameObject& canvas);

} // namespace game
