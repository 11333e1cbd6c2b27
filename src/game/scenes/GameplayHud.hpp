#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace game {

class GameManager;

// What the player cars read out on the driving display; one set serves all
// four cars, since only one drives.
struct CarReadouts {
    engine::Handle<engine::Text> speed;
    engine::Handle<engine::Text> distance;
    engine::Handle<engine::Image> boost;
    engine::Handle<engine::GameObject> checkpoint_popup;
    // The canvas of the gameplay screens, for the parts that add their own widgets.
    engine::Handle<engine::GameObject> canvas;
};

// Builds the gameplay screens (driving display with its controls, pause,
// revive offer, results) on one canvas, wires them into the run controller
// and binds the controls to its operations.
CarReadouts build_gameplay_hud(engine::World& world, GameManager& run);

} // namespace game
