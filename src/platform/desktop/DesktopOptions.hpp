#pragma once

#include "engine/core/GameHooks.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The desktop game's command line: the window's own options (see table()),
// then the game's launch options (--mode, --map, --weather, ...).
class DesktopOptions {
public:
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    // --screensize was given: the size is the player's, not a default to adapt.
    bool size_given = false;
    std::string data_dir;
    std::string screenshot;
    long long frames = -1;
    // 0: the display's own pace. Otherwise the window keeps this many frames
    // a second (with --frames, each frame counts as 1/N s of real time).
    double display_fps = 0;
    std::uint32_t seed = 0;
    bool seeded = false;
    // Empty: the game's own first scene (its main menu, or the run its options choose).
    std::string scene;
    // Samples a pixel; -1 lets the window choose (none under a software renderer).
    int msaa = -1;
    // The 3D view's share of the window's resolution; the interface stays sharp.
    float render_scale = 1.0f;
    // The render scale follows the frame time, down to half of render_scale
    // (the browser's page on a phone sets it).
    bool dynamic_render_scale = false;
    bool sound = true;
    // Reads the progress but writes no file: for a second copy beside a running one.
    bool no_save = false;
    bool help = false;
    bool version = false;
    bool verbose = false;
    bool write_settings = false;
    // Records the run to this file (besides the last run, which the data
    // folder keeps unless --no-save).
    std::string record;
    // Shows a recorded run instead of playing one; saves nothing.
    std::string playback;
    // For the run's recording: the game's version (the front end's) and the
    // launch options as the game took them (parse() notes them).
    std::string game_version;
    std::vector<std::pair<std::string, std::string>> launch_options;
    // Accepted options that change nothing in the chosen run.
    std::vector<std::string> warnings;

    // An error message naming the option, or nothing.
    std::optional<std::string> parse(int argc, const char* const* argv,
                                     const engine::GameHooks& game);
    // Every option the parser accepts: the window's, then the game's.
    static engine::OptionTable table(const engine::GameHooks& game);
    static std::string usage(const engine::GameHooks& game);

    // An option that cannot be met on this machine, found once the display is known.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // A window of the size given must fit the display it opens on.
    std::optional<std::string> check_window_fits(int display_width, int display_height) const;
};

} // namespace platform
