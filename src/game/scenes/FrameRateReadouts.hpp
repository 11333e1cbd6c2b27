#pragma once

#include "engine/core/World.hpp"

namespace game {

// Both frame-rate readouts and their F3 switch, hidden unless shown.
void add_frame_rate_readouts(engine::World& world);

// The scene builder with the readouts added.
engine::SceneBuilder with_frame_rate_readouts(engine::SceneBuilder build);

} // namespace game
