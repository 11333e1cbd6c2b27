/*
 * Runs the free-cash screen, from its buttons to the stored cash. On start it makes itself the
 * current screen, installs the hook through which the advertising manager reports a missing video,
 * and switches off the page buttons already used. The two page buttons share one routine that
 * opens a page and pays once, with a flag in the progress store as the memory. The video button
 * tags its request with AdFromScene and leaves the reward to the advertising manager.
 */
#include "game/rewards/FreeCashManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Settings.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"

namespace game {

using menu::can_press;
using menu::set_interactable;

engine::ClassHandle<FreeCashManager> FreeCashManager::FCM{engine::ResetAt::scene_load};

void FreeCashManager::on_start() {
    FCM = engine::handle_of(*this);
    // The advertising manager knows no screens; it reaches this one while it is live.
    MyAds_Manager::FreeCashToggle_ADNotAvailable = [](bool flag) {
        if (auto* screen = FCM.get()) {
            screen->Toggle_ADNotAvailable(flag);
        }
    };

    // A stored 1 means the cash was taken on an earlier visit, so that button starts out switched
    // off. The keys must be the ones the two AddCash methods pass on.
    const auto& store = progress(*this);
    if (store.get_int("fb_cash") == 1) {
        set_interactable(btn_fb, false);
    }
    if (store.get_int("yt_cash") == 1) {
        set_interactable(btn_yt, false);
    }
    show(FreeCashPanel, true);
    set_panel("FreeCoinsPannel", true);
    set_panel("VideoNotAvaliblePannel", false);
}

void FreeCashManager::on_destroy() {
    // A screen that is no longer the current one leaves the handle and the hook alone, since by
    // then they belong to its successor.
    if (FCM.get() == this) {
        FCM.reset();
        MyAds_Manager::FreeCashToggle_ADNotAvailable = nullptr;
    }
}

// The animator is optional; without one the panels are still switched by show. The parameter names
// are matched as text, so their spelling here has to agree with the animator's.
void FreeCashManager::set_panel(const char* parameter, bool value) {
    if (MyInAppAnimator) {
        MyInAppAnimator->set_bool(parameter, value);
    }
}

// page is a pointer to a member, by which the caller picks the settings string that holds the
// address. A repeated call opens the page again but adds no cash and sends no event. Without a
// settings service no page opens, yet the cash is still paid.
void FreeCashManager::add_page_cash(const char* key, std::string engine::Settings::*page,
                                    const char* event,
                                    const engine::Handle<engine::Button>& button) {
    sound::click();
    if (const auto* settings = world().service<engine::Settings>()) {
        // The gift pays for the visit whatever the connection, so the page opens regardless.
        open_page_unchecked(*this, settings->*page);
    }
    auto& store = progress(*this);
    // The button is off once the cash is taken; a call that reaches here anyway
    // (a script, a stale binding) must not pay twice.
    if (store.get_int(key) == 1) {
        engine::log_info("The cash for \"{}\" was taken before; none is added", key);
    } else {
        // The flag and the cash are both set before the single flush, so one write covers the two
        // of them.
        store.set_int(key, 1);
        ProgressKeys::add_cash(store, 1000);
        // On disk at once, so the page cannot pay twice nor its cash be lost.
        store.flush();
        send_event(*this, event);
    }
    // Switched off on both paths, so a button that was still live after an earlier payment is put
    // right as well.
    set_interactable(button, false);
}

void FreeCashManager::Facebook_AddCash() {
    add_page_cash("fb_cash", &engine::Settings::social_page, "FreeCash_Facebook", btn_fb);
}

void FreeCashManager::Youtube_AddCash() {
    add_page_cash("yt_cash", &engine::Settings::video_channel, "FreeCash_Youtube", btn_yt);
}

void FreeCashManager::WatchVideo() {
    send_event(*this, "FreeCash_RewadedVideo");
    sound::click();
    if (auto* ads = MyAds_Manager::Instance.get()) {
        // The tag must be in place before the call, which reads it when no video is ready.
        // GiveReward reads it again later and, having no case of its own for this name, pays the
        // general 500.
        ads->AdFromScene = "FreeCashScene";
        ads->ShowRewardBasedVideo();
    }
}

// Goes back to the scene named in the session, which is only read here, or to the main menu when
// that name is empty or unknown.
void FreeCashManager::JumpToPreviousScene() {
    sound::click();
    const std::string& previous = session().PreviousScreenForFreeCash;
    // A name that leads nowhere would strand the player on this screen.
    if (previous.empty() || !world().has_scene(previous)) {
        engine::log_warning("The free-cash screen was opened from \"{}\", which is no scene; "
                            "going back to the main menu",
                            previous);
        world().load_scene("MainMenuScene");
        return;
    }
    world().load_scene(previous);
}

// Swaps the two panels and keeps the animator in step with them. The advertising manager's hook
// passes true; the way back is a call with false, for which the method is registered by name
// below.
void FreeCashManager::Toggle_ADNotAvailable(bool flag) {
    show(AdNot_Panel, flag);
    show(FreeCashPanel, !flag);
    set_panel("FreeCoinsPannel", !flag);
    set_panel("VideoNotAvaliblePannel", flag);
}

// Several names appear twice with different meanings: the wire entry connects the handle, while
// the property reports whether that panel is shown or that button can be pressed.
void FreeCashManager::describe(engine::TypeBuilder<FreeCashManager>& type) {
    type.method("Facebook_AddCash", &FreeCashManager::Facebook_AddCash)
        .method("Youtube_AddCash", &FreeCashManager::Youtube_AddCash)
        .method("WatchVideo", &FreeCashManager::WatchVideo)
        .method("JumpToPreviousScene", &FreeCashManager::JumpToPreviousScene)
        .method("Toggle_ADNotAvailable", &FreeCashManager::Toggle_ADNotAvailable)
        .wire("AdNot_Panel", &FreeCashManager::AdNot_Panel)
        .wire("btn_fb", &FreeCashManager::btn_fb)
        .wire("btn_yt", &FreeCashManager::btn_yt)
        .wire("FreeCashPanel", &FreeCashManager::FreeCashPanel)
        .wire("MyInAppAnimator", &FreeCashManager::MyInAppAnimator)
        .property("FCM",
                  [](const FreeCashManager& self) { return FreeCashManager::FCM.get() == &self; })
        .property("AdNot_Panel",
                  [](const FreeCashManager& self) { return is_shown(self.AdNot_Panel); })
        .property("btn_fb", [](const FreeCashManager& self) { return can_press(self.btn_fb); })
        .property("btn_yt", [](const FreeCashManager& self) { return can_press(self.btn_yt); })
        .property("FreeCashPanel",
                  [](const FreeCashManager& self) { return is_shown(self.FreeCashPanel); });
}

} // namespace game
