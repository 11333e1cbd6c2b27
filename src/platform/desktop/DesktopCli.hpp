#pragma once

#include "engine/core/GameHooks.hpp"

#include <iosfwd>

namespace platform {

// main() of the desktop game: parses the command line (exit 2 with a message
// on a bad option), opens the window and plays until the player quits.
int run_desktop_cli(int argc, char** argv, const engine::GameHooks& game);

// The same with the terminal given: what the command line answers without
// opening a window (help, version, a bad option, writing the settings) goes
// to `out` and `err`.
int run_desktop_cli(int argc, const char* const* argv, const engine::GameHooks& game,
                    std::ostream& out, std::ostream& err);

} // namespace platform
