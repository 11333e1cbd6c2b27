#pragma once

namespace engine {
class World;
}

namespace game {

class OverAllGameManager;

// Adds the objects that every first scene holds and that then survive scene
// loads: the session settings, the audio manager and the rewarded-video
// manager. Copies made when a first scene is entered again remove themselves.
// Returns the session settings in force: the live ones, or the new ones.
OverAllGameManager& add_persistent_objects(engine::World& world);

} // namespace game
