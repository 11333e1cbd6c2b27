#pragma once

#include "engine/core/ScenarioCommand.hpp"

#include <vector>

namespace platform {

// The scenario commands that work the screens as a player would (click,
// drag) and read them back (print-widget, print-scene). They need nothing
// but the world, like the game's own commands.
std::vector<engine::ScenarioCommand> ui_scenario_commands();

} // namespace platform
