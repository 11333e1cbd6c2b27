#pragma once

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"

#include <string>

namespace engine {
class Settings;
}

namespace game {

// The free-cash screen: 1000 cash once per install for each of the game's two
// social pages, 500 for every rewarded video watched here, and the way back to
// the screen that opened it. While the screen is live it is FCM, and the
// advertising manager reaches its not-available panel through it.
class FreeCashManager : public engine::Component {
    ENGINE_COMPONENT(FreeCashManager)
public:
    // The free-cash scene's; each scene load forgets it.
    static engine::ClassHandle<FreeCashManager> FCM;

    engine::Handle<engine::GameObject> AdNot_Panel;
    engine::Handle<engine::Button> btn_fb;
    engine::Handle<engine::Button> btn_yt;
    engine::Handle<engine::GameObject> FreeCashPanel;
    engine::Handle<engine::PanelAnimator> MyInAppAnimator;

    void on_start() override;
    void on_destroy() override;

    void Facebook_AddCash();
    void Youtube_AddCash();
    void WatchVideo();
    void JumpToPreviousScene();
    void Toggle_ADNotAvailable(bool flag);

    static void describe(engine::TypeBuilder<FreeCashManager>& type);

private:
    void add_page_cash(const char* key, std::string engine::Settings::*page, const char* event,
                       const engine::Handle<engine::Button>& button);
    void set_panel(const char* parameter, bool value);
};

} // namespace game
