#pragma once

#include "engine/core/World.hpp"

#include <functional>

namespace platform {

// The command line of the headless runner, shared by every front end that
// runs without a window:
//   --scene NAME --frames N [--seed S] [--frame-time SECONDS]
//   --scenario FILE [--seed S]
// Exit status 0 when it ran, 2 on a bad option or a bad scenario.
int run_headless_cli(int argc, char** argv,
                     const std::function<void(engine::World&)>& register_scenes);

} // namespace platform
