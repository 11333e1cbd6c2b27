/*
 * Turns a command line into one headless run of the game and an exit status. The arguments are
 * first read into an Options value, with the game's own options handed on through its hooks as
 * they are met. A recording to verify then branches off to a platform of its own; the other runs
 * share a setup of data folder, platform, scenes and invariant check, and end in a bot run, a
 * scenario or a scene run for a number of frames. Results go to standard output and complaints to
 * standard error, so a script can read the first without filtering.
 */
#include "platform/headless/HeadlessCli.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/GameFiles.hpp"
#include "platform/headless/HeadlessPlatform.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

// Status for a run that could not start as asked: bad arguments, a refused recording, a busy data
// folder, an unknown scene, or a hook the game does not provide.
constexpr int exit_usage = 2;
// Status 1 means the run started but its result is bad. A verify mismatch and a recording that
// cannot be saved return the same number.
constexpr int exit_breach = 1;

// Thrown from the frame loop at the first broken invariant, to end any kind of run there.
struct InvariantBreach {
    // Printed straight after "invariant broken at ", so the text has to begin with the place of
    // the breach.
    std::string what;
};

#ifndef LANERUSH_VERSION
// Stands in when the build defines no version. The string is also written into recordings and
// handed to RunPlayer::load, so it is more than display text.
#define LANERUSH_VERSION "unknown"
#endif

// The one list behind both the help text and the parser: a name missing here is refused as
// unknown. An empty second field marks a switch; any other text says that a value follows and is
// quoted when it is missing. A new runner option also needs its own branch in parse_options, or it
// falls through to the game's set_option.
engine::OptionTable option_table(const engine::GameHooks& game) {
    engine::OptionTable options;
    options.section(
        "Runner:",
        {
            {"help", "", "show this help and quit (also -h)"},
            {"version", "", "show the version and quit"},
            {"verbose", "", "also show the game's technical messages"},
            {"scene", "NAME", "the scene to run; needs --frames"},
            {"frames", "N", "how many frames to run, 0 or more"},
            {"scenario", "FILE", "play a scenario file instead"},
            {"seed", "S", "fix the random choices, 0..4294967295"},
            {"frame-time", "SECONDS", "real time per displayed frame (1/60)"},
            {"display-fps", "N",
             "display N frames a second, 1..1000 (the same as "
             "--frame-time 1/N); the rules tick at 60 Hz whatever it is"},
            {"data-dir", "DIR", "keep progress and the log in DIR, not in memory (--scene)"},
            {"no-save", "", "with --data-dir: read the progress, write no file"},
            {"bot", "", "let the game's driver play one run and print its outcome as JSON"},
            {"minutes", "T", "with --bot: stop the run after T minutes of game time (5)"},
            {"mission", "1..20", "with --bot: play that story mission, set up as its screen does"},
            {"check-invariants", "",
             "after every tick check what must always hold in the game; the first breach "
             "is named with its frame and values and exits 1"},
            {"record", "FILE", "with --scene: record the run to FILE"},
            {"verify", "FILE",
             "replay a recorded run; exit 0 when its state matches all the way, 1 when not"},
        });
    // A game without options gets no empty "Game:" heading in the help.
    if (!game.options.empty()) {
        options.section("Game:", game.options);
    }
    return options;
}

void print_usage(std::ostream& out, const engine::GameHooks& game) {
    out << "usage: lanerush-headless --scene NAME --frames N [OPTION ...]\n"
           "       lanerush-headless --scenario FILE [--seed S]\n"
           "       lanerush-headless --bot [--mode M | --mission N] [--seed S] [--minutes T]\n"
           "       lanerush-headless --verify FILE\n"
        << option_table(game).help();
}

// Accepts the text only if the whole of it is a number in T's range. "12" gives 12, while "",
// "12x", "+12" and, for an unsigned T, "-1" give nullopt. For double, from_chars also reads "inf"
// and "nan", which is why callers test isfinite as well.
template <class T> std::optional<T> parse(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// What the command line asked for. The defaults double as "not given", and the checks on
// combinations rely on that: empty strings, -1 frames, mission 0 and unset minutes.
struct Options {
    std::string scene;
    std::string scenario;
    std::string data_dir;
    std::string record;
    std::string verify;
    // As the game took them, for a recording.
    std::vector<std::pair<std::string, std::string>> launch_options;
    bool no_save = false;
    // -1 means not given, since 0 is a valid count that opens the scene and runs no frame.
    long long frames = -1;
    HeadlessOptions headless;
    bool verbose = false;
    bool bot = false;
    bool check_invariants = false;
    std::optional<double> minutes;
    int mission = 0;
};

// Looks through the whole command line ahead of the main loop, so that an option can depend on one
// that comes later, as in "--mode mission --mission 3".
bool given(int argc, char** argv, std::string_view wanted) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == wanted) {
            return true;
        }
    }
    return false;
}

// Checks the combinations around --bot once all arguments are read, so their order does not
// matter. Returns an empty string when they fit together.
std::string check_bot(const Options& options) {
    if (!options.bot) {
        if (options.minutes || options.mission != 0) {
            // With both given, the message names --minutes; --mission is reported once that is put
            // right.
            return std::string(options.minutes ? "--minutes" : "--mission") + " goes with --bot";
        }
        return {};
    }
    if (!options.scene.empty() || !options.scenario.empty() || options.frames >= 0) {
        return "--bot plays a run of its own: leave out --scene, --frames and --scenario";
    }
    if (!options.data_dir.empty()) {
        return "--bot keeps its progress in memory: leave out --data-dir";
    }
    return {};
}

// Returns an error message, or an empty string when the options are good.
std::string parse_options(int argc, char** argv, Options& options, const engine::GameHooks& game) {
    const auto accepted = option_table(game);
    // A story mission is its own mode: "--mode mission" beside it adds nothing.
    const bool story = given(argc, argv, "--mission");
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        // "help" and "version" are reserved results that run_headless_cli compares against before
        // it treats the text as an error. Parsing stops here, so a mistake before --help is
        // reported and one after it is not.
        if (option == "--help" || option == "-h") {
            return "help";
        }
        if (option == "--version") {
            return "version";
        }
        // A plain word or a single-dash option leaves this null and is refused as unknown, as is a
        // "--" name the table lacks.
        const auto* known = option.starts_with("--") ? accepted.find(option.substr(2)) : nullptr;
        if (!known) {
            return accepted.unknown(option);
        }
        // The runner's own switches must be handled before the test for an empty values field
        // below. Their entries have that field empty too, and would otherwise be sent to the game.
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (option == "--no-save") {
            options.no_save = true;
            continue;
        }
        if (option == "--bot") {
            options.bot = true;
            continue;
        }
        if (option == "--check-invariants") {
            options.check_invariants = true;
            continue;
        }
        if (known->values.empty() && game.set_option) {
            // A switch of the game's own: it takes no value.
            if (auto problem = game.set_option(option.substr(2), "")) {
                return *problem;
            }
            continue;
        }
        if (i + 1 >= argc) {
            return "option " + std::string(option) + " needs a value (" + known->values + ")";
        }
        // The next argument is taken as the value whatever it looks like, and the increment keeps
        // the loop from reading it again as an option.
        std::string_view value = argv[++i];
        if (option == "--scene") {
            options.scene = value;
        } else if (option == "--data-dir") {
            if (value.empty()) {
                return "--data-dir needs a folder";
            }
            options.data_dir = value;
        } else if (option == "--scenario") {
            options.scenario = value;
        } else if (option == "--minutes") {
            auto minutes = parse<double>(value);
            // The isfinite test is needed for NaN: every comparison with it is false, so the range
            // checks alone would let it through.
            if (!minutes || !std::isfinite(*minutes) || *minutes <= 0 || *minutes > 1440) {
                return "--minutes needs a number of minutes above 0 and up to 1440, not \"" +
                       std::string(value) + "\"";
            }
            options.minutes = *minutes;
        } else if (option == "--mission") {
            auto mission = parse<int>(value);
            if (!mission || *mission < 1 || *mission > 20) {
                return "--mission needs a story mission from 1 to 20, not \"" + std::string(value) +
                       "\"";
            }
            options.mission = *mission;
        } else if (option == "--mode" && story) {
            // The value is checked but not passed to set_option, so the mission alone decides the
            // mode. This branch has to stay ahead of the general one for game options, which takes
            // --mode when no --mission is given.
            if (value != "mission") {
                return "--mission plays a story mission: it goes with --mode mission or no "
                       "--mode, not --mode " +
                       std::string(value);
            }
        } else if (option == "--record" || option == "--verify") {
            if (value.empty()) {
                return std::string(option) + " needs a file name";
            }
            (option == "--record" ? options.record : options.verify) = value;
        } else if (option == "--frames") {
            auto frames = parse<long long>(value);
            if (!frames || *frames < 0) {
                return "--frames needs a whole number of 0 or more, not \"" + std::string(value) +
                       "\"";
            }
            options.frames = *frames;
        } else if (option == "--seed") {
            auto seed = parse<std::uint32_t>(value);
            if (!seed) {
                return "--seed needs a whole number from 0 to 4294967295, not \"" +
                       std::string(value) + "\"";
            }
            options.headless.seed = *seed;
        } else if (option == "--frame-time") {
            auto seconds = parse<double>(value);
            if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > 1) {
                return "--frame-time needs a number of seconds above 0 and up to 1, not \"" +
                       std::string(value) + "\"";
            }
            options.headless.frame_time = *seconds;
        } else if (option == "--display-fps") {
            auto rate = parse<double>(value);
            if (!rate || !std::isfinite(*rate) || *rate < 1 || *rate > 1000) {
                return "--display-fps needs a number of frames a second from 1 to 1000, not \"" +
                       std::string(value) + "\"";
            }
            // Stored as the time of one frame, so 50 becomes 0.02 seconds. --frame-time writes the
            // same field, and the later of the two on the command line wins.
            options.headless.frame_time = 1.0 / *rate;
        } else if (option.size() > 2 && option.substr(0, 2) == "--" && game.set_option) {
            // The game judges the name and value itself; the message it returns ends the parsing.
            if (auto problem = game.set_option(option.substr(2), value)) {
                return *problem;
            }
        } else {
            return "unknown option " + std::string(option);
        }
    }
    // Settled first, because a verify run names neither scene, scenario nor bot and would fail the
    // checks that follow.
    if (!options.verify.empty()) {
        if (!options.scene.empty() || !options.scenario.empty() || !options.record.empty() ||
            !options.data_dir.empty() || options.frames >= 0 || options.bot) {
            return "--verify takes only the recording: its scene, frames and options are in it";
        }
        return {};
    }
    if (!options.record.empty() && options.scene.empty()) {
        return "--record goes with --scene: a scenario does more than a player can";
    }
    if (auto problem = check_bot(options); !problem.empty()) {
        return problem;
    }
    // The two empty() results are equal when both --scene and --scenario are given or when neither
    // is, so this one comparison refuses both cases.
    if (options.bot) {
        // The run's own options are checked by the game below.
    } else if (options.scenario.empty() == options.scene.empty()) {
        return "give either --scene with --frames, or --scenario, or --bot";
    }
    if (!options.scene.empty() && options.frames < 0) {
        return "--scene needs --frames";
    }
    if (!options.data_dir.empty() && !options.scenario.empty()) {
        return "--data-dir goes with --scene: a scenario keeps its progress in memory";
    }
    // Comes last, when the game has received every option and can judge them together.
    if (game.check_options) {
        if (auto problem = game.check_options()) {
            return *problem;
        }
    }
    return {};
}

// Declared here because run_headless_cli calls it ahead of its definition. The files pointer is
// not owned and is null when no data folder was given.
int run_chosen(HeadlessPlatform& platform, const Options& options, const engine::GameHooks& game,
               engine::GameFiles* files);
// Replays a recording on a fresh platform with default options, taking the scene from the
// recording. Returns 0 when no digest differs, 1 at a mismatch, and the usage status when the
// recording cannot be loaded or played.
int verify(const std::string& file, const engine::GameHooks& game) {
    auto [recording, refusal] = engine::RunPlayer::load(file, LANERUSH_VERSION);
    if (!recording) {
        std::cerr << "lanerush-headless: " << refusal << "\n";
        return exit_usage;
    }
    HeadlessPlatform platform;
    game.register_scenes(platform.world());
    engine::RunPlayer player(platform.world(), std::move(*recording), game);
    // Has to succeed before the scene is opened, so a refused recording never starts to play.
    if (auto problem = platform.prepare_playback(player)) {
        std::cerr << "lanerush-headless: " << file << " is refused: " << *problem << "\n";
        return exit_usage;
    }
    platform.world().open_scene(player.scene());
    platform.play_back(player, true);
    if (const auto& mismatch = player.first_mismatch()) {
        std::cout << file << " differs at frame " << mismatch->frame << ": " << mismatch->parts
                  << " (" << player.checks_passed() << " digests matched before it)\n";
        return 1;
    }
    std::cout << file << " verified: " << player.frames_played() << " frames, "
              << player.checks_passed() << " digests of the state match\n";
    return 0;
}

} // namespace

// The order matters: parse, warn, branch off for --verify, claim the data folder, build the
// platform, install the store, register scenes, hook in the invariant check, then run.
int run_headless_cli(int argc, char** argv, const engine::GameHooks& played) {
    // The launch options, as given, go into a recording.
    auto launch_options = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    engine::GameHooks game = played;
    if (played.set_option) {
        // Wraps the game's hook so that each option it accepts is also noted down; a refused one
        // is not. The list is held by shared pointer because the hook may be copied, and all
        // copies must add to the same list.
        game.set_option = [launch_options, set = played.set_option](std::string_view name,
                                                                    std::string_view value) {
            auto problem = set(name, value);
            if (!problem) {
                launch_options->emplace_back(name, value);
            }
            return problem;
        };
    }
    Options options;
    if (auto problem = parse_options(argc, argv, options, game); !problem.empty()) {
        if (problem == "help") {
            print_usage(std::cout, game);
            return 0;
        }
        if (problem == "version") {
            std::cout << "lanerush-headless " << LANERUSH_VERSION << "\n";
            return 0;
        }
        std::cerr << "lanerush-headless: " << problem << "\n"
                  << "Run lanerush-headless --help to see every option.\n";
        return exit_usage;
    }
    // Only a warning, since the run does what was asked anyway.
    if (options.no_save && options.data_dir.empty()) {
        std::cerr << "lanerush-headless: warning: --no-save has no effect without --data-dir: "
                     "progress stays in memory anyway\n";
    }
    if (game.option_warnings) {
        for (const auto& warning : game.option_warnings()) {
            std::cerr << "lanerush-headless: warning: " << warning << "\n";
        }
    }
    engine::Log::instance().set_terminal_level(options.verbose ? engine::Log::Level::Info
                                                               : engine::Log::Level::Warning);
    if (!options.verify.empty()) {
        // Gets the hooks as passed in, not the wrapped copy, because a verify run makes no
        // recording and has no use for the list.
        return verify(options.verify, played);
    }
    options.launch_options = *launch_options;

    // The lock comes first: a second copy on the folder must not touch it.
    std::unique_ptr<engine::GameFiles> files;
    // Declared before the platform, so it is destroyed after it and the store's owner outlasts the
    // world that uses the store.
    if (!options.data_dir.empty()) {
        files = std::make_unique<engine::GameFiles>(
            engine::DataFolder(options.data_dir, options.data_dir), options.no_save);
        if (files->busy()) {
            std::cerr << "lanerush-headless: " << files->problem()
                      << " Let it finish, or add --no-save to run without saving.\n";
            return exit_usage;
        }
    }
    HeadlessPlatform platform(options.headless);
    // Done before scenes are registered and opened, so that they find the folder's store in place.
    if (files) {
        platform.world().set_service<engine::Store>(files->store());
    }
    game.register_scenes(platform.world());
    if (options.check_invariants) {
        if (!game.watch_invariants) {
            std::cerr << "lanerush-headless: this game names no invariants to check\n";
            return exit_usage;
        }
        // watch_invariants is called once, here, and the callable it returns is kept in the hook
        // and asked again each time. A breach leaves through an exception, so in a scene run the
        // calls after run_frames, saving the recording and flushing the store, are skipped.
        platform.set_after_frame([breach = game.watch_invariants(platform.world())] {
            if (auto found = breach()) {
                throw InvariantBreach{*found};
            }
        });
    }
    try {
        return run_chosen(platform, options, game, files.get());
    } catch (const InvariantBreach& breach) {
        std::cerr << "lanerush-headless: invariant broken at " << breach.what << "\n";
        return exit_breach;
    }
}

namespace {

int run_chosen(HeadlessPlatform& platform, const Options& options, const engine::GameHooks& game,
               engine::GameFiles* files) {
    // Picks the kind of run. parse_options has already refused mixtures of bot, scenario and
    // scene, so at most one branch applies.
    if (options.bot) {
        if (!game.play_bot) {
            std::cerr << "lanerush-headless: this game has no driver to play it\n";
            return exit_usage;
        }
        // The 5 minutes used here are also quoted in the help text; change both together. A
        // mission of 0 tells the game that none was chosen.
        const engine::BotRequest request{.minutes = options.minutes.value_or(5.0),
                                         .mission = options.mission,
                                         .seed = options.headless.seed};
        // The driver gets a callback that advances one frame per call, which lets it act between
        // frames. The status is 0 however the run went; the outcome is in the printed text.
        std::cout << game.play_bot(platform.world(), request, [&platform] {
            platform.run_frames(1);
        }) << "\n";
        return 0;
    }

    if (!options.scenario.empty()) {
        engine::Log::instance().set_echo(false);
        ScenarioRunner runner(platform, std::cout, std::cerr, game);
        return runner.run_file(options.scenario);
    }

    // Checked before a recorder exists or anything is opened, so a mistyped name costs nothing and
    // the message can list the valid ones.
    if (!platform.world().has_scene(options.scene)) {
        std::string known;
        for (const auto& name : platform.world().scene_names()) {
            known += (known.empty() ? "" : ", ") + name;
        }
        std::cerr << "lanerush-headless: there is no scene named \"" << options.scene
                  << "\"; known scenes: " << (known.empty() ? "none" : known) << "\n";
        return exit_usage;
    }
    // The platform is given a plain pointer to this, so it must live until the last frame has run.
    // Both scene_opened and record come before open_scene, so the recording is in place from the
    // very start of the scene.
    std::unique_ptr<engine::RunRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<engine::RunRecorder>(
            platform.world(),
            engine::RunRecorder::Start{LANERUSH_VERSION, options.headless.seed,
                                       options.launch_options},
            game.run_state);
        recorder->scene_opened(options.scene);
        platform.record(recorder.get());
    }
    platform.world().open_scene(options.scene);
    platform.run_frames(options.frames);
    if (recorder) {
        if (auto problem = recorder->save(options.record)) {
            std::cerr << "lanerush-headless: " << *problem << "\n";
            return 1;
        }
    }
    if (files) {
        files->store()->flush(); // as the desktop does when the game quits
    }
    // Frames and ticks can differ, since the rules tick at 60 Hz whatever the display rate: 144
    // frames at --display-fps 144 cover one second, or about 60 ticks.
    std::cout << "ran " << options.frames << " frames of \"" << options.scene << "\" ("
              << platform.world().tick_clock().ticks() << " ticks, " << platform.world().time().time
              << " s of game time, " << platform.world().objects().size() << " objects)\n";
    return 0;
}

} // namespace

} // namespace platform
