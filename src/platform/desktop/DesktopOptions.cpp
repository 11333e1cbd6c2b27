/*
 * Describes, reads and checks the command line. One table of options, built from the desktop's own
 * and the game's, serves both the help text and the parser, so a name has to be in it to be
 * accepted. parse goes through the arguments from left to right, stores the desktop's options in
 * fields and hands the game's to its set_option hook, then applies the rules that concern several
 * options together. Problems come back as text, and an empty optional means success.
 */
#include "platform/desktop/DesktopOptions.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace platform {
namespace {

// Accepts the text only if all of it is the number: "12px", an empty string, a leading space or
// plus sign and a value too large for T all give nullopt. For a double, "nan" and "inf" do pass,
// so callers test for them.
template <class T> std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Writes width and height only once every check has passed, so a refused size leaves them as they
// were.
std::optional<std::string> parse_size(std::string_view text, int& width, int& height) {
    // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2",
    // which number refuses.
    const auto x = text.find('x');
    const auto w = x == std::string_view::npos ? std::nullopt : number<int>(text.substr(0, x));
    const auto h = x == std::string_view::npos ? std::nullopt : number<int>(text.substr(x + 1));
    if (!w || !h || *w < 320 || *h < 240 || *w > 16384 || *h > 16384) {
        return "--screensize needs WIDTHxHEIGHT in pixels, at least 320x240, not \"" +
               std::string(text) + "\"";
    }
    if (*w < *h) {
        return "--screensize must be landscape (wider than high), not \"" + std::string(text) +
               "\"";
    }
    width = *w;
    height = *h;
    return std::nullopt;
}

} // namespace

// An empty second column marks a switch that takes no value; parse relies on this, and shows the
// column in its message when a value is missing.
engine::OptionTable DesktopOptions::table(const engine::GameHooks& game) {
    engine::OptionTable options;
    options.section(
        "Window and files:",
        {
            {"help", "", "show this help and quit (also -h)"},
            {"version", "", "show the version and quit"},
            {"fullscreen", "", "start in full screen (F11 switches)"},
            {"windowed", "", "start in a window (the default)"},
            {"screensize", "WxH",
             "window size in pixels, landscape, from 320x240 up to the display's (1280x720)"},
            {"msaa", "0|2|4|8",
             "smoothing of edges, in samples per pixel (4 on a graphics card, 0 under a "
             "software renderer)"},
            {"no-sound", "", "play without sound"},
            {"data-dir", "DIR", "keep progress, settings and the log in DIR instead"},
            {"no-save", "", "play without saving, even beside a copy already running"},
            {"write-settings", "", "write an example settings.json to the config folder and quit"},
            {"verbose", "", "also show the game's technical messages on the terminal"},
            {"seed", "S", "fix the traffic's random choices, 0..4294967295"},
            {"frames", "N", "quit after N frames"},
            {"display-fps", "N",
             "draw N frames a second, 1..1000 (with --frames: N frames make a second); the "
             "game itself runs the same at any rate"},
            {"screenshot", "FILE", "save a PNG after the last frame (90 unless --frames) and quit"},
            {"scene", "NAME", "open this scene instead of the main menu"},
            {"render-scale", "S",
             "draw the 3D view at S times the window's resolution, 0.25..1, for slow "
             "computers (1)"},
            {"record", "FILE", "also record the run to FILE (the data folder keeps the last run)"},
            {"playback", "FILE",
             "show a recorded run, such as last-run.lrun in the data folder; saves nothing"},
        });
    // A game without options of its own gets no empty heading in the help.
    if (!game.options.empty()) {
        options.section(
            "Game (any of these but --control and --show-fps starts a run, not the menu):",
            game.options);
    }
    return options;
}

std::string DesktopOptions::usage(const engine::GameHooks& game) {
    return "usage: lanerush [OPTION ...]\n" + table(game).help() +
           "Keys: arrows or WASD steer and drive, Space boost, H horn, C camera, P pause and\n"
           "  resume, Return restart from the results, F11 full screen.\n";
}

// Returns the first problem found. Options to its left have already been stored or passed to the
// game by then, so the result of a failed parse is not meant to be played.
std::optional<std::string> DesktopOptions::parse(int argc, const char* const* argv,
                                                 const engine::GameHooks& game) {
    const auto accepted = table(game);
    bool control_chosen = false;
    // What the game took goes into the run's recording.
    auto set_game_option = [&](std::string_view name, std::string_view value) {
        auto problem = game.set_option(name, value);
        // An option the game refused is not recorded.
        if (!problem) {
            launch_options.emplace_back(name, value);
        }
        return problem;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        // Help wins over mistakes to its right, which are never read, but a mistake to its left is
        // reported first.
        if (option == "--help" || option == "-h") {
            help = true;
            return std::nullopt;
        }
        if (option == "--version") {
            version = true;
            return std::nullopt;
        }
        if (!option.starts_with("-")) {
            return "unknown argument \"" + std::string(option) + "\" (options start with --)";
        }
        // For "--seed=5" the equals sign is at 6, so the name is the 4 characters from 2 on.
        // Without one, npos - 2 is still a huge count and substr stops at the end. The test for
        // "--" comes first because substr(2) on a lone "-" would throw.
        const auto equals = option.find('=');
        const auto* known =
            option.starts_with("--") ? accepted.find(option.substr(2, equals - 2)) : nullptr;
        if (!known) {
            return accepted.unknown(option);
        }
        // Only --screensize may be joined to its value by an equals sign; for the others the
        // message shows the form to type.
        if (equals != std::string_view::npos && known->name != "screensize") {
            return "write --" + known->name + " " + std::string(option.substr(equals + 1)) +
                   ", with a space, not " + std::string(option);
        }
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        if (option == "--write-settings") {
            write_settings = true;
            continue;
        }
        if (option == "--fullscreen") {
            fullscreen = true;
            continue;
        }
        // --fullscreen and --windowed write the same field, so the last one given wins.
        if (option == "--windowed") {
            fullscreen = false;
            continue;
        }
        if (option == "--no-sound") {
            sound = false;
            continue;
        }
        if (option == "--no-save") {
            no_save = true;
            continue;
        }
        if (option.starts_with("--screensize=")) {
            // 13 is the length of "--screensize=".
            if (auto problem = parse_size(option.substr(13), width, height)) {
                return problem;
            }
            size_given = true;
            continue;
        }
        // The desktop's own switches have all been dealt with above, so one without a value here
        // belongs to the game. A new desktop switch needs its branch before this point, or it
        // would be handed to the game.
        if (known->values.empty() && game.set_option) {
            // A switch of the game's own: it takes no value.
            if (auto problem = set_game_option(option.substr(2), "")) {
                return problem;
            }
            continue;
        }
        if (i + 1 >= argc) {
            return "option " + std::string(option) + " needs a value (" + known->values + ")";
        }
        // Takes the next argument as it stands, even if it starts with a dash, and moves i on so
        // that the loop does not read it as an option.
        std::string_view value = argv[++i];
        if (option == "--screensize") {
            if (auto problem = parse_size(value, width, height)) {
                return problem;
            }
            size_given = true;
        } else if (option == "--data-dir") {
            if (value.empty()) {
                return std::string("--data-dir needs a folder");
            }
            data_dir = value;
        } else if (option == "--screenshot") {
            if (value.empty()) {
                return std::string("--screenshot needs a file name");
            }
            screenshot = value;
        } else if (option == "--frames") {
            auto n = number<long long>(value);
            if (!n || *n < 1) {
                return "--frames needs a whole number of 1 or more, not \"" + std::string(value) +
                       "\"";
            }
            frames = *n;
        } else if (option == "--display-fps") {
            auto n = number<double>(value);
            // NaN compares false with both bounds and would slip through them, hence isfinite.
            if (!n || !std::isfinite(*n) || *n < 1 || *n > 1000) {
                return "--display-fps needs a number of frames a second from 1 to 1000, not \"" +
                       std::string(value) + "\"";
            }
            display_fps = *n;
        } else if (option == "--seed") {
            // The unsigned 32-bit type sets the range: a minus sign or 4294967296 fails to
            // convert.
            auto n = number<std::uint32_t>(value);
            if (!n) {
                return "--seed needs a whole number from 0 to 4294967295, not \"" +
                       std::string(value) + "\"";
            }
            seed = *n;
            // Any seed is valid, 0 included, so a separate flag tells whether one was given.
            seeded = true;
        } else if (option == "--scene") {
            scene = value;
        } else if (option == "--render-scale") {
            auto n = number<double>(value);
            if (!n || !std::isfinite(*n) || *n < 0.25 || *n > 1) {
                return "--render-scale needs a number from 0.25 to 1, not \"" + std::string(value) +
                       "\"";
            }
            render_scale = static_cast<float>(*n);
        } else if (option == "--record" || option == "--playback") {
            if (value.empty()) {
                return std::string(option) + " needs a file name";
            }
            (option == "--record" ? record : playback) = value;
        } else if (option == "--msaa") {
            auto n = number<int>(value);
            if (!n || (*n != 0 && *n != 2 && *n != 4 && *n != 8)) {
                return "--msaa needs 0, 2, 4 or 8, not \"" + std::string(value) + "\"";
            }
            msaa = *n;
        } else if (game.set_option) {
            if (auto problem = set_game_option(option.substr(2), value)) {
                return problem;
            }
            control_chosen = control_chosen || option == "--control";
        } else {
            return "unknown option " + std::string(option);
        }
    }
    if (!playback.empty()) {
        // This has to come before the default control is set below: that goes through
        // set_game_option into launch_options too, and would make every playback look like a
        // conflict.
        if (!record.empty() || !scene.empty() || seeded || !launch_options.empty()) {
            return std::string("--playback shows the run as it was recorded: its scene, seed and "
                               "launch options come from the file");
        }
        no_save = true;
    }
    // A negative count means that --frames was not given, since the parser accepts only 1 or more;
    // --screenshot with --frames 10 keeps the 10.
    if (!screenshot.empty() && frames < 0) {
        frames = 90;
    }
    // A computer has keys and seldom a tilt sensor: steer with the arrows
    // unless the player asks for tilt.
    if (!control_chosen && game.set_option) {
        // Goes through the same helper as a typed option, so a recording holds the steering that
        // was really used.
        set_game_option("control", "buttons");
    }
    // Runs after the last option and the default steering are set, so the game can judge the
    // combination as a whole.
    if (game.check_options) {
        if (auto problem = game.check_options()) {
            return problem;
        }
    }
    if (game.option_warnings) {
        // Collected here and printed by run_desktop_cli; warnings do not stop the start.
        warnings = game.option_warnings();
    }
    return std::nullopt;
}

std::optional<std::string> DesktopOptions::check_window_fits(int display_width,
                                                             int display_height) const {
    // Only a size the player typed is checked; the default passes whatever the display. One side
    // too large is enough to refuse: 1920x1200 does not fit 1920x1080.
    if (!size_given || (width <= display_width && height <= display_height)) {
        return std::nullopt;
    }
    return "--screensize " + std::to_string(width) + "x" + std::to_string(height) +
           " is larger than the display (" + std::to_string(display_width) + "x" +
           std::to_string(display_height) + "); give a size up to that, or --fullscreen alone";
}

} // namespace platform
