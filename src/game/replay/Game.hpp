#pragma once

#include "engine/core/ClassValues.hpp"

#include <cstdint>

namespace game {

// The replay mode, one value for the whole world. Recorders and the
// playback controller read it afresh at every use. It is the run's own, so
// every scene load puts it back to PLAY (the playback controller of a run
// switches it to RECORD as it is made).
class Game {
public:
    enum class Game_Modes : std::int32_t {
        PLAY = 0,
        PAUSE = 1,
        RECORD = 2,
        REPLAY = 3,
        Slider = 4,
        Exit = 5,
    };

    static Game_Modes Game_Mode() { return Game_mode; }
    static void Game_Mode(Game_Modes mode) { Game_mode = mode; }

private:
    static engine::ClassValue<Game_Modes> Game_mode;
};

const char* mode_name(Game::Game_Modes mode);

} // namespace game
