#pragma once

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <optional>
#include <vector>

namespace game {

// The garage: browse the four cars, buy a locked one with cash and pick the
// one to drive. Ownership and cash live in the store and are written at once;
// the pick reaches the run only through the session's CarIndex. The screen
// always opens on the first car, whatever was picked last time.
class GarageManager : public engine::Component {
    ENGINE_COMPONENT(GarageManager)
public:
    // One display model per car in garage order; exactly one is shown.
    std::vector<engine::Handle<engine::GameObject>> Cars;
    // Cash per car, in the order of Cars; the first car is owned from the start.
    std::vector<int> price;
    engine::Handle<engine::GameObject> Select_btn;
    engine::Handle<engine::GameObject> Unlock_btn;
    engine::Handle<engine::GameObject> Lock_pnl;
    engine::Handle<engine::GameObject> Next_btn;
    engine::Handle<engine::GameObject> Previous_btn;
    engine::Handle<engine::GameObject> InsufficientCashPanel;
    engine::Handle<engine::Text> priceText;
    engine::Handle<engine::Text> Cash_txt;
    engine::Handle<engine::Text> Player_Rank_txt;
    engine::Handle<engine::Image> Player_XP_FillImage;
    engine::Handle<engine::Image> Speed_Fill;
    engine::Handle<engine::Image> RF_Fill;
    engine::Handle<engine::Image> Brake_Fill;
    engine::Handle<engine::Text> Speed_value;
    engine::Handle<engine::Text> RF_value;
    engine::Handle<engine::Text> Brake_value;
    engine::Handle<engine::PanelAnimator> MyGarageAnimator;

    void on_start() override;

    void Next_Car();
    void Previous_Car();
    void IsPurchased();
    void SetVariationValues();
    void Unlock();
    void HIdeInsufficentCash();
    void Select();
    void back();
    // The flag comes from the button and means nothing.
    void Toggle_AddCash(bool flag);

    static void describe(engine::TypeBuilder<GarageManager>& type);

private:
    void set_panel(const char* parameter, bool value);
    void show_car(int index, bool visible);
    // The price of the car shown, or nothing (with a log line) when the scene
    // gives none that can be paid.
    std::optional<int> car_price() const;

    int i_Car = 0;
};

} // namespace game
