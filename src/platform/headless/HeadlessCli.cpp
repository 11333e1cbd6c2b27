#include "platform/headless/HeadlessCli.hpp"

#include "engine/core/Log.hpp"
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

constexpr int exit_usage = 2;

void print_usage(std::ostream& out) {
    out << "usage: lanerush-headless --scene NAME --frames N [--seed S] [--frame-time SECONDS]\n"
           "                         [--OPTION VALUE ...]\n"
           "       lanerush-headless --scenario FILE [--seed S]\n"
           "Game options (see README): --mode, --car, --map, --weather, --control, ...\n";
}

template <class T> std::optional<T> parse(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct Options {
    std::string scene;
    std::string scenario;
    long long frames = -1;
    HeadlessOptions headless;
};

// Returns an error message, or an empty string when the options are good.
std::string parse_options(int argc, char** argv, Options& options, const engine::GameHooks& game) {
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            return "help";
        }
        if (i + 1 >= argc) {
            return "option " + std::string(option) + " needs a value";
        }
        std::string_view value = argv[++i];
        if (option == "--scene") {
            options.scene = value;
        } else if (option == "--scenario") {
            options.scenario = value;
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
        } else if (option.size() > 2 && option.substr(0, 2) == "--" && game.set_option) {
            if (auto problem = game.set_option(option.substr(2), value)) {
                return *problem;
            }
        } else {
            return "unknown option " + std::string(option);
        }
    }
    if (options.scenario.empty() == options.scene.empty()) {
        return "give either --scene with --frames, or --scenario";
    }
    if (!options.scene.empty() && options.frames < 0) {
        return "--scene needs --frames";
    }
    if (game.check_options) {
        if (auto problem = game.check_options()) {
            return *problem;
        }
    }
    return {};
}

} // namespace

int run_headless_cli(int argc, char** argv, const engine::GameHooks& game) {
    Options options;
    if (auto problem = parse_options(argc, argv, options, game); !problem.empty()) {
        if (problem == "help") {
            print_usage(std::cout);
            return 0;
        }
        std::cerr << "lanerush-headless: " << problem << "\n";
        print_usage(std::cerr);
        return exit_usage;
    }

    HeadlessPlatform platform(options.headless);
    game.register_scenes(platform.world());

    if (!options.scenario.empty()) {
        engine::Log::instance().set_echo(false);
        ScenarioRunner runner(platform, std::cout, std::cerr, game);
        return runner.run_file(options.scenario);
    }

    if (!platform.world().has_scene(options.scene)) {
        std::string known;
        for (const auto& name : platform.world().scene_names()) {
            known += (known.empty() ? "" : ", ") + name;
        }
        std::cerr << "lanerush-headless: there is no scene named \"" << options.scene
                  << "\"; known scenes: " << (known.empty() ? "none" : known) << "\n";
        return exit_usage;
    }
    platform.world().open_scene(options.scene);
    platform.run_frames(options.frames);
    std::cout << "ran " << options.frames << " frames of \"" << options.scene << "\" ("
              << platform.world().time().time << " s of game time, "
              << platform.world().objects().size() << " objects)\n";
    return 0;
}

} // namespace platform
