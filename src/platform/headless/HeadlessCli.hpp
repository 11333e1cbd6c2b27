#pragma once

#include "engine/core/GameHooks.hpp"

namespace platform {

// The command line of the headless runner, shared by every front end that
// runs without a window:
//   --scene NAME --frames N [--seed S] [--frame-time SECONDS] [--OPTION VALUE ...]
//   --scenario FILE [--seed S]
// Any other --OPTION VALUE goes to the game's launch options.
// Exit status 0 when it ran, 2 on a bad option or a bad scenario.
int run_headless_cli(int argc, char** argv, const engine::GameHooks& game);

} // namespace platform
