#pragma once

#include "engine/core/GameHooks.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The desktop game's command line:
//   --fullscreen | --windowed        --screensize=WxH (or --screensize WxH)
//   --data-dir DIR                   where progress, analytics and the log go
//   --screenshot FILE --frames N     render N frames at a fixed 1/60 s, save a PNG, quit
//   --frames N                       quit after N frames
//   --seed S  --scene NAME  --msaa 0|2|4|8  --no-sound
// Any other --NAME VALUE is a launch option of the game (--mode, --map, --weather, ...).
class DesktopOptions {
public:
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string data_dir;
    std::string screenshot;
    long long frames = -1;
    std::uint32_t seed = 0;
    bool seeded = false;
    // Empty: the game's own first scene (its main menu, or the run its options choose).
    std::string scene;
    int msaa = 4;
    bool sound = true;
    bool help = false;

    // An error message naming the option, or nothing.
    std::optional<std::string> parse(int argc, const char* const* argv,
                                     const engine::GameHooks& game);
    static const char* usage();
};

} // namespace platform
