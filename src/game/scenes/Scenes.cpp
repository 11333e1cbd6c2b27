#include "game/scenes/Scenes.hpp"

#include "engine/core/World.hpp"

namespace game {

void register_scenes(engine::World& /*world*/) {}

} // namespace game
