#pragma once

namespace engine {
class World;
}

namespace game {

// "Proving Ground": a flat lot where a car on wheel colliders drives on the
// "Vertical", "Horizontal" and "Jump" axes, with its measured speed and the
// keyboard speed model's on screen.
void build_proving_ground_scene(engine::World& world);

} // namespace game
