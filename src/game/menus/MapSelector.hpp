#pragma once

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace game {

// The last screen before every run: pick a map, then a weather for it,
// buying locked ones with cash. Each pick adds to the score multiplier; the
// weather pick writes map, weather and multiplier into the session, covers
// the screen with a loading panel and a tip, and starts the run two seconds
// later.
class MapSelector : public engine::Component {
    ENGINE_COMPONENT(MapSelector)
public:
    static constexpr int weather_lock_count = 8;

    engine::Handle<engine::GameObject> RootPanel;
    engine::Handle<engine::GameObject> InsufficientCashPanel;
    engine::Handle<engine::Text> Cash_txt;
    engine::Handle<engine::Text> Player_Rank_txt;
    engine::Handle<engine::Image> Player_XP_FillImage;
    engine::Handle<engine::GameObject> HW_WeatherPanel;
    engine::Handle<engine::GameObject> D_WeatherPanel;
    engine::Handle<engine::GameObject> F_WeatherPanel;
    engine::Handle<engine::GameObject> S_WeatherPanel;
    engine::Handle<engine::GameObject> Desert_Lock;
    engine::Handle<engine::GameObject> Forrest_Lock;
    engine::Handle<engine::GameObject> Snow_Lock;
    // Element i guards the weather unlocked by "Map_Weather_" + (i + 1).
    std::vector<engine::Handle<engine::GameObject>> Locks;
    engine::Handle<engine::GameObject> LoadingScreen;
    std::vector<std::string> tips;
    engine::Handle<engine::Text> Tip_txt;
    engine::Handle<engine::PanelAnimator> MyMapSelectorAnimator;

    void on_start() override;

    void load_Suburb();
    void load_Desert();
    void load_Forrest();
    void load_Snow();
    void load_Day();
    void load_Night();
    void load_Rain();
    // `n` is the buy button's descriptor: "id,key,price".
    void Unlock(std::string n);
    void HIdeInsufficentCash();
    void BackToMapSelect();
    void load_BackToMainMenu();
    void Toggle_AddCash();
    void lockThings();
    void OpenLoadingScreen();
    void LoadGamePlay();

    static void describe(engine::TypeBuilder<MapSelector>& type);

private:
    void pick_map(int map);
    void set_panel(const char* parameter, bool value);

    // The panel that the insufficient-cash notice covers, by its parameter.
    const char* covered = nullptr;
};

} // namespace game
