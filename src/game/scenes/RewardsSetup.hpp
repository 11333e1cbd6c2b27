#pragma once

#include "engine/core/World.hpp"

namespace game {

// What a run picks up on the road: the pickups spawner with its cash and
// boost pickups.
void add_pickups(engine::World& world);

} // namespace game
