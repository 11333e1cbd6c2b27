#pragma once

#include <cstdint>

namespace game {

// The replay mode, one value for the whole process. Recorders and the
// playback controller read it afresh at every use.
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
    static Game_Modes Game_mode;
};

const char* mode_name(Game::Game_Modes mode);

} // namespace game
