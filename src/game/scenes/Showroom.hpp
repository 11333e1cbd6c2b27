#pragma once

#include "engine/core/World.hpp"

#include <vector>

namespace game {

// The garage's 3D room: a lit stand that turns slowly under the four player
// cars (only the first shown), and the camera that looks at it. Returns the
// car models in garage order.
std::vector<engine::Handle<engine::GameObject>> add_showroom(engine::World& world);

} // namespace game
