#pragma once

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// The home screen. Entering it makes sure the progress exists, shows rank,
// cash and the experience bar and starts the menu music; from here the
// player reaches every other screen, the settings (volumes, steering) and
// the quit panel.
class MainMenuScript : public engine::Component {
    ENGINE_COMPONENT(MainMenuScript)
public:
    engine::Handle<engine::Image> Player_XP_FillImage;
    engine::Handle<engine::Text> Player_Rank_txt;
    engine::Handle<engine::Text> Cash_txt;
    engine::Handle<engine::Button> btn_Tilt;
    engine::Handle<engine::Button> btn_paddle;
    engine::Handle<engine::Image> MusicFillImage;
    engine::Handle<engine::Image> FXFillImage;
    engine::Handle<engine::Scrollbar> Music_SB;
    engine::Handle<engine::Scrollbar> FX_SB;
    engine::Handle<engine::GameObject> QuitPanel;
    // Hidden where the game cannot end itself (a browser's tab).
    engine::Handle<engine::GameObject> QuitButton;
    engine::Handle<engine::GameObject> SettingPannel;
    engine::Handle<engine::PanelAnimator> MyMainMenuAnimator;

    void on_start() override;

    void load_Go();
    void Toggle_Settings();
    void Toggle_Quit(bool flag);
    void load_Quit();
    void changeControlToTilt();
    void changeControlToPaddle();
    void AdjustMusic(float value);
    void AdjustFX(float value);
    void GetfreeCoinsBtn();
    void Toggle_AddCash();
    void load_RateUs();
    void load_Privacy();
    void load_MoreGAmes();

    static void describe(engine::TypeBuilder<MainMenuScript>& type);

private:
    void set_panel(const char* parameter, bool value);
    bool can_quit() const;

    bool SettingsFlag = false;
};

} // namespace game
