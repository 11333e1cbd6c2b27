#pragma once

namespace engine {
class World;
}

namespace game {

class GameManager;

// The replay of "Level_1": the playback controller with its canvas (hidden
// until opened by Escape, the pause panel or the results panel), three
// replay cameras, and recorders on the player cars and on every traffic car
// and pickup the spawners make. Called last, once the run's objects exist.
void add_replay(engine::World& world, GameManager& run);

} // namespace game
