/*
 * Defines the replay mode that recorders and controller share, and turns each mode into text for
 * ReplayPlayer's Game_Mode property.
 */
#include "game/replay/Game.hpp"

namespace game {

engine::ClassValue<Game::Game_Modes> Game::Game_mode{engine::ResetAt::scene_load,
                                                     Game::Game_Modes::PLAY};

const char* mode_name(Game::Game_Modes mode) {
    switch (mode) {
    case Game::Game_Modes::PLAY:
        return "PLAY";
    case Game::Game_Modes::PAUSE:
        return "PAUSE";
    case Game::Game_Modes::RECORD:
        return "RECORD";
    case Game::Game_Modes::REPLAY:
        return "REPLAY";
    case Game::Game_Modes::Slider:
        return "Slider";
    case Game::Game_Modes::Exit:
        return "Exit";
    }
    // Reached when a number cast to the enum matches no mode, 7 for example.
    return "?";
}

} // namespace game
