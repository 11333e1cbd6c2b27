/*
 * Hands the game's hooks to the web front end and returns its result.
 */
#include "game/scenes/Scenes.hpp"
#include "platform/web/WebFrontEnd.hpp"

int main(int argc, char** argv) {
    return platform::WebFrontEnd::run(argc, argv, game::hooks());
}
