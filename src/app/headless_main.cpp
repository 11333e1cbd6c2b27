/*
 * Hands the game's hooks to the headless command line, which needs no window.
 */
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessCli.hpp"

int main(int argc, char** argv) {
    return platform::run_headless_cli(argc, argv, game::hooks());
}
