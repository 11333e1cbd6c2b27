/*
 * Hands the game's hooks to the desktop command line and returns its status.
 */
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopCli.hpp"

int main(int argc, char** argv) {
    return platform::run_desktop_cli(argc, argv, game::hooks());
}
