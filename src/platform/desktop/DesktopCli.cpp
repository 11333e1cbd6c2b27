/*
 * Turns a command line into an exit code. The options are parsed first; help, the version and the
 * example settings are answered on the given streams, and only then is the platform built and run.
 * A refused command line or a folder in use gives 2, other failures give 1, and otherwise the code
 * comes from the platform's run.
 */
#include "platform/desktop/DesktopCli.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/DataFolder.hpp"
#include "engine/services/Settings.hpp"
#include "platform/desktop/DesktopOptions.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <exception>
#include <iostream>

#ifndef LANERUSH_VERSION
// Used when the build does not define a version, so the code below can rely on the macro.
#define LANERUSH_VERSION "unknown"
#endif

namespace platform {
namespace {

int write_settings(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    auto folders = engine::DataFolder::from_environment();
    // --data-dir replaces the config folder from the environment, so the example is written there.
    if (!options.data_dir.empty()) {
        folders.set_config_dir(options.data_dir);
    }
    const auto file = folders.config_file(engine::Settings::file_name);
    if (auto problem = engine::Settings::write_example(file)) {
        err << "lanerush: " << *problem << "\n";
        return 1;
    }
    out << "Wrote " << file.string()
        << ": every setting with its default and what it does. Edit it and start the game.\n";
    return 0;
}

} // namespace

int run_desktop_cli(int argc, const char* const* argv, const engine::GameHooks& game,
                    std::ostream& out, std::ostream& err) {
    DesktopOptions options;
    options.game_version = LANERUSH_VERSION;
    if (auto problem = options.parse(argc, argv, game)) {
        err << "lanerush: " << *problem << "\n"
            << "Run lanerush --help to see every option.\n";
        return 2;
    }
    // parse returns as soon as it meets --help or --version, leaving later options unread, so both
    // are answered before the rest of the options is used.
    if (options.help) {
        out << DesktopOptions::usage(game);
        return 0;
    }
    if (options.version) {
        out << "lanerush " << LANERUSH_VERSION << "\n";
        return 0;
    }
    for (const auto& warning : options.warnings) {
        err << "lanerush: warning: " << warning << "\n";
    }
    if (options.write_settings) {
        return write_settings(options, out, err);
    }
    engine::Log::instance().set_terminal_level(options.verbose ? engine::Log::Level::Info
                                                               : engine::Log::Level::Warning);
    // The platform is built inside the try, so a failure to start is reported just like one during
    // play. Handlers are tried in order, which is why the general one stands last.
    try {
        DesktopPlatform platform(options, game);
        return platform.run();
    } catch (const FolderInUse& busy) {
        err << "lanerush: " << busy.what() << "\n";
        return 2;
    } catch (const DesktopOptions::Refused& refused) {
        err << "lanerush: " << refused.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        err << "lanerush: " << error.what() << "\n";
        return 1;
    }
}

int run_desktop_cli(int argc, char** argv, const engine::GameHooks& game) {
    // Five arguments select the overload above, so this does not call itself.
    return run_desktop_cli(argc, argv, game, std::cout, std::cerr);
}

} // namespace platform
