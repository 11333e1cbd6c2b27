#pragma once

namespace engine {
class World;
}

namespace game {

// Registers every scene of the game under its name.
void register_scenes(engine::World& world);

} // namespace game
