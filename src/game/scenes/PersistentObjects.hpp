#pragma once

namespace engine {
class World;
}

namespace game {

class OverAllGameManager;

// Adds the objects that every first scene holds and that then survive scene
// loads: the session settings, the audio manager and the rewarded-video
// manager. Copies made when a first scene is entered again remove themselves.
// The first one made also seeds the progress and applies the launch options;
// a run scene opened first (`run_scene`) takes the launch options' run even
// when they name none, as a run needs a mode and a map.
// Returns the session settings in force: the live ones, or the new ones.
OverAllGameManager& add_persistent_objects(engine::World& world, bool run_scene = false);

} // namespace game
