#pragma once

#include "engine/core/GameHooks.hpp"

namespace platform {

// main() of the desktop game: parses the command line (exit 2 with a message
// on a bad option), opens the window and plays until the player quits.
int run_desktop_cli(int argc, char** argv, const engine::GameHooks& game);

} // namespace platform
