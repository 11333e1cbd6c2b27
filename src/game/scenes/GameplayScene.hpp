#pragma once

namespace engine {
class World;
}

namespace game {

// "Level_1": one run on the road, from the session settings.
void build_gameplay_scene(engine::World& world);

} // namespace game
