/*
 * Drives the garage screen around one index, i_Car. Next_Car and Previous_Car move it, swap the
 * display model and then call IsPurchased and SetVariationValues, so that buttons, price and stat
 * bars follow the car on show. Unlock changes cash and ownership in the store, and Select copies
 * the index into the session before leaving. Cars, price and the stats table are all indexed by
 * i_Car but can differ in length, so each is checked against its own size.
 */
#include "game/menus/GarageManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"

#include <array>

namespace game {

using menu::fill_of;
using menu::set_fill;

namespace {

// One car's row in the stat panel: for each figure, the length of its bar and the text written
// beside it. Neither is computed from the other, so a changed figure needs both edited.
struct CarStats {
    // For the first two cars this is the speed over 220: 105 / 220 = 0.477 and 125 / 220 = 0.568.
    // The last two rows share one length and do not follow that ratio.
    float speed_fill;
    const char* speed;
    // The steering figure over 15, as in 3 / 15 = 0.2 and 9 / 15 = 0.6.
    float rf_fill;
    const char* rf;
    // The brake figure over 10, as in 3.5 / 10 = 0.35.
    float brake_fill;
    const char* brake;
};

// The speed and steering figures are the top speed and steering force the
// run gives each car; the brake figure is only a label. The fourth car's
// speed bar is as long as the third's, on purpose.
constexpr std::array<CarStats, 4> stats = {{
    {0.47727272f, "105", 0.2f, "3", 0.3f, "3.0"},
    {0.5681818f, "125", 0.33333334f, "5", 0.35f, "3.5"},
    {0.6136364f, "145", 0.46666667f, "7", 0.4f, "4.0"},
    {0.6136364f, "165", 0.6f, "9", 0.45f, "4.5"},
}};

std::string decimal(int value) {
    return engine::NumberFormat::integer(static_cast<long long>(value));
}

} // namespace

void GarageManager::on_start() {
    // A mismatch is only logged and the screen still opens; a car beyond the end of the price list
    // is dealt with by car_price.
    if (price.size() != Cars.size()) {
        engine::log_warning("GarageManager: {} prices for {} cars", price.size(), Cars.size());
    }
    menu::show_header(progress(*this), Player_XP_FillImage, session().xp_fill_value,
                      Player_Rank_txt, Cash_txt);
    // Only the model at i_Car is switched on here. The others, like the two arrow buttons, stay as
    // the scene set them, so the scene has to start with the other models hidden.
    show_car(i_Car, true);
    IsPurchased();
    SetVariationValues();
    set_panel("GaragePannel", true);
    set_panel("InsufficentPannel", false);
}

void GarageManager::set_panel(const char* parameter, bool value) {
    if (MyGarageAnimator) {
        MyGarageAnimator->set_bool(parameter, value);
    }
}

void GarageManager::show_car(int index, bool visible) {
    // An index outside Cars is ignored, so a scene with no cars shows nothing instead of reading
    // past the end.
    if (index >= 0 && static_cast<std::size_t>(index) < Cars.size()) {
        show(Cars[static_cast<std::size_t>(index)], visible);
    }
}

std::optional<int> GarageManager::car_price() const {
    if (i_Car < 0 || static_cast<std::size_t>(i_Car) >= price.size()) {
        engine::log_warning("GarageManager: car {} has no price ({} prices given)", i_Car,
                            price.size());
        return std::nullopt;
    }
    const int cost = price[static_cast<std::size_t>(i_Car)];
    // Zero is accepted and makes the car free. A negative price is refused because Unlock
    // subtracts it, which would add cash to the player.
    if (cost < 0) {
        engine::log_warning("GarageManager: car {} has a negative price {}", i_Car, cost);
        return std::nullopt;
    }
    return cost;
}

void GarageManager::Next_Car() {
    sound::click();
    show(Previous_btn, true);
    // Kept as a signed int so that it compares directly with i_Car.
    const auto count = static_cast<int>(Cars.size());
    // Browsing stops at the last car and does not wrap. With four cars, a step from index 2
    // reaches 3, and since 3 + 1 == 4 the next button is then hidden.
    if (i_Car + 1 < count) {
        show_car(i_Car, false);
        ++i_Car;
        show_car(i_Car, true);
    }
    if (i_Car + 1 == count) {
        show(Next_btn, false);
    }
    // Both calls read i_Car, so they have to come after the move.
    IsPurchased();
    SetVariationValues();
}

void GarageManager::Previous_Car() {
    sound::click();
    show(Next_btn, true);
    if (i_Car > 0) {
        show_car(i_Car, false);
        --i_Car;
        show_car(i_Car, true);
    }
    // Tested after the move, so the step from index 1 to 0 hides the button at once.
    if (i_Car == 0) {
        show(Previous_btn, false);
    }
    IsPurchased();
    SetVariationValues();
}

// Sets the select button, unlock button and lock overlay from the stored ownership of the car on
// show. Only a stored value of exactly 1 counts as owned.
void GarageManager::IsPurchased() {
    const bool owned = progress(*this).get_int(ProgressKeys::car_key(i_Car)) == 1;
    show(Select_btn, owned);
    show(Unlock_btn, !owned);
    // The price is looked up only for a locked car, so an owned car with no usable price causes no
    // log line from here.
    if (!owned) {
        const auto cost = car_price();
        // A locked car without a usable price gets an empty label but keeps its unlock button;
        // pressing that ends early in Unlock.
        write(priceText, cost ? "$ " + decimal(*cost) : std::string());
    }
    show(Lock_pnl, !owned);
}

void GarageManager::SetVariationValues() {
    // A car with no row in the table leaves the panel's figures untouched.
    if (i_Car < 0 || static_cast<std::size_t>(i_Car) >= stats.size()) {
        return;
    }
    const CarStats& car = stats[static_cast<std::size_t>(i_Car)];
    set_fill(Speed_Fill, car.speed_fill);
    write(Speed_value, car.speed);
    set_fill(RF_Fill, car.rf_fill);
    write(RF_value, car.rf);
    set_fill(Brake_Fill, car.brake_fill);
    write(Brake_value, car.brake);
}

// Buys the car on show. It ends in one of three ways: no usable price, which changes nothing; too
// little cash, which opens the warning panel; or a purchase written to the store.
void GarageManager::Unlock() {
    sound::click();
    const auto cost = car_price();
    if (!cost) {
        return;
    }
    auto& store = progress(*this);
    // Having exactly the price is enough: 500 cash buys a car at 500 and leaves 0.
    if (store.get_int(ProgressKeys::Cash) < *cost) {
        show(InsufficientCashPanel, true);
        set_panel("GaragePannel", false);
        set_panel("InsufficentPannel", true);
        return;
    }
    // The charge and the ownership are both set before the single flush below, so one flush covers
    // the whole purchase.
    store.set_int(ProgressKeys::Cash, store.get_int(ProgressKeys::Cash) - *cost);
    write(Cash_txt, decimal(store.get_int(ProgressKeys::Cash)));
    // 1 is the value IsPurchased looks for.
    store.set_int(ProgressKeys::car_key(i_Car), 1);
    store.flush();
    // These three calls give the same result IsPurchased would for an owned car.
    show(Select_btn, true);
    show(Unlock_btn, false);
    show(Lock_pnl, false);
}

// Undoes the three panel changes Unlock makes when cash is short; the price and the car on show
// stay the same.
void GarageManager::HIdeInsufficentCash() {
    sound::click();
    show(InsufficientCashPanel, false);
    set_panel("GaragePannel", true);
    set_panel("InsufficentPannel", false);
}

// The only place here that writes the pick, so browsing and then leaving through back keeps the
// session's earlier car.
void GarageManager::Select() {
    sound::click();
    // Ownership is not tested: a locked car simply has no select button.
    session().CarIndex = i_Car;
    world().load_scene("MapSelector");
}

void GarageManager::back() {
    sound::click();
    world().load_scene("GameModeSelection");
}

void GarageManager::Toggle_AddCash(bool) {
    sound::click();
    // The scene name is set before the video is requested, so it is already in place when the
    // request runs. Without an ads manager the button only clicks.
    if (auto* ads = MyAds_Manager::Instance.get()) {
        ads->AdFromScene = "Garage";
        ads->ShowRewardBasedVideo();
    }
}

void GarageManager::describe(engine::TypeBuilder<GarageManager>& type) {
    type.method("Next_Car", &GarageManager::Next_Car)
        .method("Previous_Car", &GarageManager::Previous_Car)
        .method("IsPurchased", &GarageManager::IsPurchased)
        .method("SetVariationValues", &GarageManager::SetVariationValues)
        .method("Unlock", &GarageManager::Unlock)
        .method("HIdeInsufficentCash", &GarageManager::HIdeInsufficentCash)
        .method("Select", &GarageManager::Select)
        .method("back", &GarageManager::back)
        .method("Toggle_AddCash", &GarageManager::Toggle_AddCash)
        .wire("Cars", &GarageManager::Cars)
        .wire("Select_btn", &GarageManager::Select_btn)
        .wire("Unlock_btn", &GarageManager::Unlock_btn)
        .wire("Lock_pnl", &GarageManager::Lock_pnl)
        .wire("Next_btn", &GarageManager::Next_btn)
        .wire("Previous_btn", &GarageManager::Previous_btn)
        .wire("InsufficientCashPanel", &GarageManager::InsufficientCashPanel)
        .wire("priceText", &GarageManager::priceText)
        .wire("Cash_txt", &GarageManager::Cash_txt)
        .wire("Player_Rank_txt", &GarageManager::Player_Rank_txt)
        .wire("Player_XP_FillImage", &GarageManager::Player_XP_FillImage)
        .wire("Speed_Fill", &GarageManager::Speed_Fill)
        .wire("RF_Fill", &GarageManager::RF_Fill)
        .wire("Brake_Fill", &GarageManager::Brake_Fill)
        .wire("Speed_value", &GarageManager::Speed_value)
        .wire("RF_value", &GarageManager::RF_value)
        .wire("Brake_value", &GarageManager::Brake_value)
        .wire("MyGarageAnimator", &GarageManager::MyGarageAnimator)
        .field("price", &GarageManager::price)
        .field("i_Car", &GarageManager::i_Car)
        .property("Cars",
                  [](const GarageManager& self) {
                      // One entry per car in garage order, so the reader can tell which model is
                      // on show.
                      std::vector<bool> shown;
                      for (const auto& car : self.Cars) {
                          shown.push_back(is_shown(car));
                      }
                      return shown;
                  })
        .property("Select_btn", [](const GarageManager& self) { return is_shown(self.Select_btn); })
        .property("Unlock_btn", [](const GarageManager& self) { return is_shown(self.Unlock_btn); })
        .property("Lock_pnl", [](const GarageManager& self) { return is_shown(self.Lock_pnl); })
        .property("Next_btn", [](const GarageManager& self) { return is_shown(self.Next_btn); })
        .property("Previous_btn",
                  [](const GarageManager& self) { return is_shown(self.Previous_btn); })
        .property("InsufficientCashPanel",
                  [](const GarageManager& self) { return is_shown(self.InsufficientCashPanel); })
        .property("priceText", [](const GarageManager& self) { return label_text(self.priceText); })
        .property("Cash_txt", [](const GarageManager& self) { return label_text(self.Cash_txt); })
        .property("Player_Rank_txt",
                  [](const GarageManager& self) { return label_text(self.Player_Rank_txt); })
        .property("Player_XP_FillImage",
                  [](const GarageManager& self) { return fill_of(self.Player_XP_FillImage); })
        .property("Speed_Fill", [](const GarageManager& self) { return fill_of(self.Speed_Fill); })
        .property("RF_Fill", [](const GarageManager& self) { return fill_of(self.RF_Fill); })
        .property("Brake_Fill", [](const GarageManager& self) { return fill_of(self.Brake_Fill); })
        .property("Speed_value",
                  [](const GarageManager& self) { return label_text(self.Speed_value); })
        .property("RF_value", [](const GarageManager& self) { return label_text(self.RF_value); })
        .property("Brake_value",
                  [](const GarageManager& self) { return label_text(self.Brake_value); })
        .property("CarIndex", [](const GarageManager&) {
            // This is the stored pick, not the car on screen: it can differ from i_Car until
            // Select is called. It reads as 0 while there is no OverAllGameManager.
            const auto* settings = OverAllGameManager::OA_GM.get();
            return settings ? settings->CarIndex : 0;
        });
}

} // namespace game
