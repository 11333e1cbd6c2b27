#include "platform/desktop/DesktopCli.hpp"

#include "platform/desktop/DesktopOptions.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <exception>
#include <iostream>

namespace platform {

int run_desktop_cli(int argc, char** argv, const engine::GameHooks& game) {
    DesktopOptions options;
    if (auto problem = options.parse(argc, argv, game)) {
        std::cerr << "lanerush: " << *problem << "\n" << DesktopOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << DesktopOptions::usage();
        return 0;
    }
    try {
        DesktopPlatform platform(options, game);
        return platform.run();
    } catch (const std::exception& error) {
        std::cerr << "lanerush: " << error.what() << "\n";
        return 1;
    }
}

} // namespace platform
