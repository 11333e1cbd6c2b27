#pragma once

#include "engine/core/ScenarioCommand.hpp"

#include <vector>

namespace game {

// The game's own scenario commands for the replay:
//   print-replay   the replay mode, the time scale, whether the replay is
//                  open, the active replay camera with its field of view,
//                  the slider's value and maximum, and each recorder's
//                  object, length and cursor, with whether its object
//                  stands at its oldest or its newest snapshot
//   hold-replay-slider VALUE   a finger holds the replay's slider at VALUE
//                  (a snapshot index) until
//   release-replay-slider      lets go of it, which plays on
std::vector<engine::ScenarioCommand> replay_scenario_commands();

} // namespace game
