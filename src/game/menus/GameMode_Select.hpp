#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <vector>

namespace game {

struct ModePick;

// The mode screen: one-way, two-way, time attack, free ride or the story.
// An open mode writes its game mode, mission type and start time into the
// session and shows its best score; the story only remembers that it was
// picked, since the mission screen writes everything a mission needs, and
// shows how many missions are done. The picked mode's button is marked.
class GameMode_Select : public engine::Component {
    ENGINE_COMPONENT(GameMode_Select)
public:
    // Each carries an animation controller.
    std::vector<engine::Handle<engine::Button>> btn_GameModes;
    engine::Handle<engine::Button> btn_Play;
    engine::Handle<engine::Text> txt_HighScore;
    // Some layouts have no caption for the best score.
    engine::Handle<engine::Text> bestScoreText;
    engine::Handle<engine::Text> Cash_txt;
    engine::Handle<engine::Image> Player_XP_FillImage;
    engine::Handle<engine::Text> Player_Rank_txt;

    void on_start() override;

    void load_OneWay_Mode();
    void load_TwoWay_Mode();
    void load_Timer_Mode();
    void load_Free_Mode();
    void load_Story_Mode();
    void PLayGame();
    void load_BackToMainMenu();
    void resetAllAnimtors();

    static void describe(engine::TypeBuilder<GameMode_Select>& type);

private:
    void pick(const ModePick& mode);
    // Shows the "Picked" mark of one mode button only (none for -1).
    void mark_picked(int picked);

    bool storymode = false;
};

} // namespace game
