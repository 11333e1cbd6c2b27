/*
 * Turns the finished run's figures into cash and experience, stores the new progress and then
 * animates the rank bar from the old progress towards the new. on_start settles everything in one
 * pass: it reads the store and the run, fills the labels, promotes the rank, saves, and schedules
 * UpdateRankFill. That method changes only the Temp_ copies and Ti, so the animation cannot alter
 * what was stored. The other methods handle the video offer and the ad message, and describe
 * publishes the members by name.
 */
#include "game/core/RankPromotion.hpp"

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/NumberFormat.hpp"
#include "engine/services/Store.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"

namespace game {

using engine::NumberFormat;

engine::ClassHandle<RankPromotion> RankPromotion::RP{engine::ResetAt::scene_load};

namespace {

std::string whole(int value) {
    return NumberFormat::integer(static_cast<long long>(value));
}

// Skips a bar the scene left unwired, as write does for labels.
void set_fill(const engine::Handle<engine::Image>& bar, float amount) {
    if (bar) {
        bar->set_fill_amount(amount);
    }
}

} // namespace

void RankPromotion::on_start() {
    world().set_time_scale(1);
    RP = engine::handle_of(*this);
    if (Get1000Cash_btn) {
        Get1000Cash_btn->interactable = true;
    }

    auto& store = progress(*this);
    // Each value is kept twice: the plain fields are promoted below, while the Temp_ copies hold
    // the state before the run for UpdateRankFill. Both must be taken before the promotion loop.
    Rank = Temp_Rank = store.get_int("Rank");
    XP = Temp_XP = store.get_int("XP");
    Ti = static_cast<float>(XP);
    NextRankPoints = Temp_NextRankPoints = ProgressKeys::next_rank_points(store);
    if (store.get_int("NextRankPoints") != NextRankPoints) {
        // A damaged value is mended in the store too, saved with the results.
        store.set_int("NextRankPoints", NextRankPoints);
    }
    // The bar replays the run from the rank it started at.
    write(Rank_Value, whole(Rank));
    set_fill(Rank_FillAmount, static_cast<float>(XP) / static_cast<float>(NextRankPoints));

    // Without a run every figure is zero, so the panel still fills in and the run adds nothing to
    // the stored progress.
    const GameManager* run = GameManager::GM.get();
    const int close_calls = run ? run->CloseOvertakes : 0;
    const float top_speed = run ? run->TouchingTopSpeed : 0.0f;
    const float opposite = run ? run->OppositeLane_Total : 0.0f;
    const int collected = run ? run->CashCollected : 0;
    const float score = run ? run->score : 0.0f;
    const int mission = run ? run->MissionComplete_Total : 0;
    const float z = run && run->Player ? run->Player->position().z : 0.0f;

    // Pays 0.2 cash per unit of z, measured from the world origin and cut to a whole number: z
    // 1500 gives 300.
    const int distance_cash = static_cast<int>(z * 0.001f * 200.0f);
    write(CO_TotalCash, whole(close_calls * 10));
    write(HS_TotalCash, whole(static_cast<int>(top_speed * 5.0f)));
    write(OD_TotalCash, whole(static_cast<int>(opposite * 4.5f)));
    write(CC_TotalCash, whole(collected));
    write(TD_TotalCash, whole(distance_cash));
    write(Score_Value, whole(static_cast<int>(score)));

    // Summed in this order in single precision, so the totals match the lines.
    RunXP = score / 100.0f;
    // Distance, collected cash and the mission bonus earn no experience. A score of 5000, 4 close
    // calls, a top speed figure of 12.5 and an opposite lane figure of 11 give 50 + 40 + 62.5 +
    // 49.5 = 202.
    RunXP += static_cast<float>(close_calls * 10);
    RunXP += top_speed * 5.0f;
    RunXP += opposite * 4.5f;
    Temp_RunXP = RunXP;
    XP += static_cast<int>(RunXP);

    // One run can pay for several ranks, each costing 50 more than the last. With 30 points
    // stored, 240 earned and a threshold of 100, 270 leaves 170, then 150 is paid and 20 remain
    // towards 200. The subtraction must come before the raise, or each rank would cost 50 too
    // much.
    while (XP >= NextRankPoints) {
        XP -= NextRankPoints;
        NextRankPoints += 50;
        store.set_int("NextRankPoints", NextRankPoints);
        Rank += 1;
    }

    // The bonuses are paid as one sum, so the total can beat the truncated lines by one or two.
    cash = distance_cash + static_cast<int>(RunXP - score / 100.0f) + collected + mission;
    // The score's share is left out of this sum because it earns experience but no cash. The
    // mission bonus is in it without an earnings line of its own.
    write(TotalEarnings_Value, whole(cash));

    store.set_int("Rank", Rank);
    store.set_int("XP", XP);
    ProgressKeys::add_cash(store, cash);
    store.flush();

    write(XPForNextLevel_VAlue, whole(NextRankPoints - XP));
    // The string is the name describe registers for the method. At 20 steps a second and 15 points
    // a step, the bar gains 300 points a second.
    invoke_repeating("UpdateRankFill", 1, 0.05);
}

void RankPromotion::UpdateRankFill() {
    // The limit is the points left to show. The repeat is not cancelled, so once the limit is
    // passed each further call returns here; the last step may overshoot by up to 15 points.
    if (Ti > Temp_RunXP + static_cast<float>(Temp_XP)) {
        return;
    }
    Ti += 15;
    set_fill(Rank_FillAmount, Ti / static_cast<float>(Temp_NextRankPoints));
    if (Ti >= static_cast<float>(Temp_NextRankPoints)) {
        Ti = 0;
        Temp_Rank += 1;
        // Lowers the limit tested above to what is left after this rank. From 30 stored and 240
        // earned, Ti reaches 105 against 100, so the limit drops from 270 to 170 and Ti can
        // restart from 0.
        Temp_RunXP -= static_cast<float>(Temp_NextRankPoints);
        write(Rank_Value, whole(Temp_Rank));
        Temp_NextRankPoints += 50;
    }
}

void RankPromotion::WatchVideofor500() {
    send_event(*this, "GameOver__RewadedVideo");
    sound::click();
    if (auto* ads = MyAds_Manager::Instance.get()) {
        ads->AdFromScene = "GamePlay";
        ads->ShowRewardBasedVideo();
    }
    // Disabled even when there is no ads manager, so the offer can be pressed once until on_start
    // runs again.
    if (Get1000Cash_btn) {
        Get1000Cash_btn->interactable = false;
    }
}

// Changes the label only: cash keeps the run's own total and the store is not touched, so a second
// call shows the same figure.
void RankPromotion::Add500Cash() {
    write(TotalEarnings_Value, whole(cash + 500));
}

void RankPromotion::Toggle_ADNotAvailable(bool flag) {
    if (const auto* run = GameManager::GM.get(); run && run->MyGamePlayAnimator) {
        auto& animator = *run->MyGamePlayAnimator;
        // The same message answers the run's revive offer; closing it there
        // goes back to the offer, not to results that are not there yet.
        if (run->IsGameOver) {
            animator.set_bool("GameOverPannel", !flag);
            animator.set_bool("RevivePannel", false);
        }
        animator.set_bool("AdNotAvailablePannel", flag);
    }
    show(AdNot_Panel, flag);
}

void RankPromotion::describe(engine::TypeBuilder<RankPromotion>& type) {
    type.method("UpdateRankFill", &RankPromotion::UpdateRankFill)
        .method("WatchVideofor500", &RankPromotion::WatchVideofor500)
        .method("Add500Cash", &RankPromotion::Add500Cash)
        .method("Toggle_ADNotAvailable", &RankPromotion::Toggle_ADNotAvailable)
        .field("Rank", &RankPromotion::Rank)
        .field("XP", &RankPromotion::XP)
        .field("NextRankPoints", &RankPromotion::NextRankPoints)
        .field("RunXP", &RankPromotion::RunXP)
        .field("Temp_Rank", &RankPromotion::Temp_Rank)
        .field("Temp_XP", &RankPromotion::Temp_XP)
        .field("Temp_NextRankPoints", &RankPromotion::Temp_NextRankPoints)
        .field("Temp_RunXP", &RankPromotion::Temp_RunXP)
        .field("Ti", &RankPromotion::Ti)
        .field("cash", &RankPromotion::cash)
        .wire("AdNot_Panel", &RankPromotion::AdNot_Panel)
        .wire("Rank_Value", &RankPromotion::Rank_Value)
        .wire("TotalEarnings_Value", &RankPromotion::TotalEarnings_Value)
        .wire("Score_Value", &RankPromotion::Score_Value)
        .wire("XPForNextLevel_VAlue", &RankPromotion::XPForNextLevel_VAlue)
        .wire("Get1000Cash_btn", &RankPromotion::Get1000Cash_btn)
        .wire("Rank_FillAmount", &RankPromotion::Rank_FillAmount)
        .wire("CO_TotalCash", &RankPromotion::CO_TotalCash)
        .wire("HS_TotalCash", &RankPromotion::HS_TotalCash)
        .wire("TD_TotalCash", &RankPromotion::TD_TotalCash)
        .wire("OD_TotalCash", &RankPromotion::OD_TotalCash)
        .wire("CC_TotalCash", &RankPromotion::CC_TotalCash)
        .property("Rank_Value",
                  [](const RankPromotion& self) { return label_text(self.Rank_Value); })
        .property("TotalEarnings_Value",
                  [](const RankPromotion& self) { return label_text(self.TotalEarnings_Value); })
        .property("Score_Value",
                  [](const RankPromotion& self) { return label_text(self.Score_Value); })
        .property("XPForNextLevel_VAlue",
                  [](const RankPromotion& self) { return label_text(self.XPForNextLevel_VAlue); })
        .property("lines",
                  [](const RankPromotion& self) {
                      // Readers depend on this order, which differs from the order on_start writes
                      // the labels. A missing label gives an empty string, so the list keeps its
                      // five places.
                      return std::vector<std::string>{
                          label_text(self.CO_TotalCash), label_text(self.HS_TotalCash),
                          label_text(self.TD_TotalCash), label_text(self.OD_TotalCash),
                          label_text(self.CC_TotalCash)};
                  })
        .property("Rank_FillAmount",
                  [](const RankPromotion& self) {
                      return self.Rank_FillAmount ? self.Rank_FillAmount->fill_amount() : 0.0f;
                  })
        .property("Get1000Cash_btn",
                  [](const RankPromotion& self) {
                      return self.Get1000Cash_btn && self.Get1000Cash_btn->interactable;
                  })
        .property("AdNot_Panel",
                  [](const RankPromotion& self) { return is_shown(self.AdNot_Panel); });
}

} // namespace game
