#pragma once

#include "engine/core/World.hpp"

namespace game {

// Drives the run controller's control relays from the keyboard, as the
// on-screen controls do: Left/A and Right/D steer, Up/W accelerate, Down/S
// brake, Space boosts, H honks, C changes the camera. The panels' own keys
// (P pauses and resumes, Return resumes, watches the offer's video, restarts
// from the results) are the "keys" of their buttons in the screen files;
// Escape belongs to the replay.
class KeyboardControls : public engine::Component {
    ENGINE_COMPONENT(KeyboardControls)
public:
    void on_update() override;
};

} // namespace game
