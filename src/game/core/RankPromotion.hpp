#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// The results panel: turns the run that just ended into cash and experience,
// one earnings line per source, promotes the rank as far as the experience
// pays, saves it all and then replays the rank bar filling up, rank by rank.
// Lives on the results screen, so it starts the first time that is shown and
// credits a run exactly once. Also offers a video for 500 more cash.
class RankPromotion : public engine::Component {
    ENGINE_COMPONENT(RankPromotion)
public:
    // The results panel of the scene; each scene load forgets it.
    static engine::ClassHandle<RankPromotion> RP;

    engine::Handle<engine::GameObject> AdNot_Panel;
    engine::Handle<engine::Text> Rank_Value;
    engine::Handle<engine::Text> TotalEarnings_Value;
    engine::Handle<engine::Text> Score_Value;
    engine::Handle<engine::Text> XPForNextLevel_VAlue;
    engine::Handle<engine::Button> Get1000Cash_btn;
    engine::Handle<engine::Image> Rank_FillAmount;
    engine::Handle<engine::Text> CO_TotalCash;
    engine::Handle<engine::Text> HS_TotalCash;
    engine::Handle<engine::Text> TD_TotalCash;
    engine::Handle<engine::Text> OD_TotalCash;
    engine::Handle<engine::Text> CC_TotalCash;

    // Progress after this run, as stored.
    int Rank = 0;
    int XP = 0;
    int NextRankPoints = 0;
    float RunXP = 0;
    // Progress before this run; the fill animation walks these up.
    int Temp_Rank = 0;
    int Temp_XP = 0;
    int Temp_NextRankPoints = 0;
    float Temp_RunXP = 0;

    void on_start() override;

    void UpdateRankFill();
    void WatchVideofor500();
    void Add500Cash();
    void Toggle_ADNotAvailable(bool flag);

    static void describe(engine::TypeBuilder<RankPromotion>& type);

private:
    float Ti = 0;
    int cash = 0;
};

} // namespace game
