/*
 * Runs the main menu: on_start prepares shared state and fills the widgets, and the remaining
 * methods answer buttons and scrollbars. Volumes are kept in the store, while the control type and
 * the rank bar's fill go to the session. A panel is switched in two places, by a flag on the
 * animator and by showing its object, and the toggles keep the two in step. Services, the animator
 * and the ads and audio managers may be absent, in which case the steps that need them are
 * skipped.
 */
#include "game/menus/MainMenuScript.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Device.hpp"
#include "engine/services/Settings.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"

#include <algorithm>
#include <cmath>

namespace game {

using menu::can_press;
using menu::fill_of;
using menu::set_fill;
using menu::set_interactable;

namespace {

// A volume from a scrollbar is 0..1; a scripted call may send anything.
float volume_from(const char* what, float value) {
    // This test has to come first: comparisons with NaN are false, so NaN would slip through the
    // range test below and be returned as it is.
    if (std::isnan(value)) {
        engine::log_warning("{} volume is not a number; 0 is used", what);
        return 0.0f;
    }
    // Both ends are allowed, so 0 and 1 pass without a log line; 1.5 becomes 1 and -0.2 becomes 0.
    if (value < 0.0f || value > 1.0f) {
        engine::log_warning("{} volume {} is outside 0..1; it is clamped", what, value);
        return std::clamp(value, 0.0f, 1.0f);
    }
    return value;
}

// Takes a pointer to a Settings member so that the rating, privacy and more-games buttons can
// share one lookup. Without a Settings service no page is opened.
void open_setting_page(const engine::Component& from, std::string engine::Settings::*page) {
    if (const auto* settings = from.world().service<engine::Settings>()) {
        open_page(from, settings->*page);
    }
}

} // namespace

void MainMenuScript::on_start() {
    // A run may have been left from its pause screen.
    world().set_time_scale(1);

    auto& store = progress(*this);
    // Seeding comes before the reads below, so that a first run shows the seeded values.
    ProgressKeys::seed_first_run(store);

    // A damaged count of points to the next rank is read as the rank's own, as
    // the results read it, so the bar is never infinite or negative.
    const auto next_rank = static_cast<float>(ProgressKeys::next_rank_points(store));
    // Divided as floats, since whole numbers would drop the fraction: 250 of 1000 points gives
    // 0.25, and 1500 of 1000 is cut to 1. The result is kept in the session because the mode
    // screen and the garage draw their headers from it without working it out again.
    session().xp_fill_value =
        std::clamp(static_cast<float>(store.get_int("XP")) / next_rank, 0.0f, 1.0f);
    menu::show_header(store, Player_XP_FillImage, session().xp_fill_value, Player_Rank_txt,
                      Cash_txt);

    const float music = store.get_float("music");
    const float effects = store.get_float("sound");
    set_fill(MusicFillImage, music);
    if (Music_SB) {
        // Set without notifying, so that showing the stored volume is not taken for a change made
        // by the player.
        Music_SB->set_value_without_notify(music);
    }
    set_fill(FXFillImage, effects);
    if (FX_SB) {
        FX_SB->set_value_without_notify(effects);
    }

    // Comes after the seeding, so a first run already has its volumes in the store when the music
    // is asked for.
    if (auto* audio = AudioManager::instance.get()) {
        audio->PlayMusic();
    }

    // The three flags are set together so that the menu opens with just its main panel up.
    set_panel("MainMenuPannel", true);
    set_panel("ExitPannel", false);
    set_panel("SettingPannel", false);
}

void MainMenuScript::set_panel(const char* parameter, bool value) {
    // Without an animator the flags are skipped, but the callers still show and hide the panel
    // objects themselves.
    if (MyMainMenuAnimator) {
        MyMainMenuAnimator->set_bool(parameter, value);
    }
}

void MainMenuScript::load_Go() {
    sound::click();
    world().load_scene("GameModeSelection");
}

void MainMenuScript::Toggle_Settings() {
    sound::click();
    // The old state is saved because the flag flips before the branch: was_open true means this
    // press closes the panel.
    const bool was_open = SettingsFlag;
    SettingsFlag = !SettingsFlag;
    if (was_open) {
        show(SettingPannel, false);
        set_panel("MainMenuPannel", true);
        set_panel("SettingPannel", false);
    } else {
        // Sent only when the panel opens, so opening and closing it once gives one event.
        send_event(*this, "MoreGames");
        set_panel("MainMenuPannel", false);
        set_panel("SettingPannel", true);
        show(SettingPannel, true);
    }
}

// Sets the panels from the argument instead of flipping a stored flag, so repeating a call leaves
// them unchanged. Passing true opens the quit question and sends an event each time; false returns
// to the menu without one.
void MainMenuScript::Toggle_Quit(bool flag) {
    sound::click();
    set_panel("MainMenuPannel", !flag);
    set_panel("ExitPannel", flag);
    show(QuitPanel, flag);
    if (flag) {
        send_event(*this, "Quit");
    }
}

// Asks the device service to quit; where the world has none, the button has no effect.
void MainMenuScript::load_Quit() {
    if (auto* device = world().service<engine::Device>()) {
        device->quit();
    }
}

// Stores the choice in the session, then disables the button of the chosen control and enables the
// other, so the pair shows what is active and only the alternative can be pressed.
void MainMenuScript::changeControlToTilt() {
    sound::click();
    session().ControlType_obj = ControlType::Tilt;
    set_interactable(btn_paddle, true);
    set_interactable(btn_Tilt, false);
}

// The mirror of changeControlToTilt; the two must keep setting opposite states, or both buttons
// could end up disabled.
void MainMenuScript::changeControlToPaddle() {
    sound::click();
    session().ControlType_obj = ControlType::Buttons;
    set_interactable(btn_paddle, false);
    set_interactable(btn_Tilt, true);
}

void MainMenuScript::AdjustMusic(float value) {
    // The corrected value replaces the argument, so the bar and the store both receive a volume
    // within 0..1.
    value = volume_from("music", value);
    set_fill(MusicFillImage, value);
    // Stored before the audio call, so the store already holds the new volume when PlayMusic runs.
    progress(*this).set_float("music", value);
    if (auto* audio = AudioManager::instance.get()) {
        audio->PlayMusic();
    }
}

void MainMenuScript::AdjustFX(float value) {
    // The log calls this volume effects, but its key in the store is sound, the same one on_start
    // reads.
    value = volume_from("effects", value);
    set_fill(FXFillImage, value);
    // As with the music, the store is updated before the audio manager is told to adjust.
    progress(*this).set_float("sound", value);
    if (auto* audio = AudioManager::instance.get()) {
        audio->AdjustVolumes();
    }
}

// Requests a rewarded video without leaving the menu. The event goes out even when there is no ads
// manager to show one.
void MainMenuScript::GetfreeCoinsBtn() {
    send_event(*this, "FreeCash_RewadedVideo");
    sound::click();
    if (auto* ads = MyAds_Manager::Instance.get()) {
        ads->AdFromScene = "MainMenu";
        ads->ShowRewardBasedVideo();
    }
}

void MainMenuScript::Toggle_AddCash() {
    send_event(*this, "Gift");
    sound::click();
    // Read before load_scene, so the name recorded is that of the screen being left.
    session().PreviousScreenForFreeCash = world().active_scene();
    world().load_scene("FreeCashScene");
}

void MainMenuScript::load_RateUs() {
    sound::click();
    open_setting_page(*this, &engine::Settings::rating_page);
}

void MainMenuScript::load_Privacy() {
    sound::click();
    open_setting_page(*this, &engine::Settings::privacy_policy);
}

void MainMenuScript::load_MoreGAmes() {
    send_event(*this, "MoreGames");
    sound::click();
    open_setting_page(*this, &engine::Settings::more_games_page);
}

// Most widgets are registered under one name twice, as a wired handle and as a property that reads
// the widget's current state. The animator is wired only, and SettingsFlag is a plain field.
void MainMenuScript::describe(engine::TypeBuilder<MainMenuScript>& type) {
    type.method("load_Go", &MainMenuScript::load_Go)
        .method("Toggle_Settings", &MainMenuScript::Toggle_Settings)
        .method("Toggle_Quit", &MainMenuScript::Toggle_Quit)
        .method("load_Quit", &MainMenuScript::load_Quit)
        .method("changeControlToTilt", &MainMenuScript::changeControlToTilt)
        .method("changeControlToPaddle", &MainMenuScript::changeControlToPaddle)
        .method("AdjustMusic", &MainMenuScript::AdjustMusic)
        .method("AdjustFX", &MainMenuScript::AdjustFX)
        .method("GetfreeCoinsBtn", &MainMenuScript::GetfreeCoinsBtn)
        .method("Toggle_AddCash", &MainMenuScript::Toggle_AddCash)
        .method("load_RateUs", &MainMenuScript::load_RateUs)
        .method("load_Privacy", &MainMenuScript::load_Privacy)
        .method("load_MoreGAmes", &MainMenuScript::load_MoreGAmes)
        .wire("Player_XP_FillImage", &MainMenuScript::Player_XP_FillImage)
        .wire("Player_Rank_txt", &MainMenuScript::Player_Rank_txt)
        .wire("Cash_txt", &MainMenuScript::Cash_txt)
        .wire("btn_Tilt", &MainMenuScript::btn_Tilt)
        .wire("btn_paddle", &MainMenuScript::btn_paddle)
        .wire("MusicFillImage", &MainMenuScript::MusicFillImage)
        .wire("FXFillImage", &MainMenuScript::FXFillImage)
        .wire("Music_SB", &MainMenuScript::Music_SB)
        .wire("FX_SB", &MainMenuScript::FX_SB)
        .wire("QuitPanel", &MainMenuScript::QuitPanel)
        .wire("SettingPannel", &MainMenuScript::SettingPannel)
        .wire("MyMainMenuAnimator", &MainMenuScript::MyMainMenuAnimator)
        .field("SettingsFlag", &MainMenuScript::SettingsFlag)
        .property("Player_XP_FillImage",
                  [](const MainMenuScript& self) { return fill_of(self.Player_XP_FillImage); })
        .property("Player_Rank_txt",
                  [](const MainMenuScript& self) { return label_text(self.Player_Rank_txt); })
        .property("Cash_txt", [](const MainMenuScript& self) { return label_text(self.Cash_txt); })
        .property("btn_Tilt", [](const MainMenuScript& self) { return can_press(self.btn_Tilt); })
        .property("btn_paddle",
                  [](const MainMenuScript& self) { return can_press(self.btn_paddle); })
        .property("MusicFillImage",
                  [](const MainMenuScript& self) { return fill_of(self.MusicFillImage); })
        .property("FXFillImage",
                  [](const MainMenuScript& self) { return fill_of(self.FXFillImage); })
        .property("Music_SB",
                  [](const MainMenuScript& self) {
                      // An unwired scrollbar reads as 0, the same as one pulled all the way down.
                      return self.Music_SB ? self.Music_SB->value() : 0.0f;
                  })
        .property(
            "FX_SB",
            [](const MainMenuScript& self) { return self.FX_SB ? self.FX_SB->value() : 0.0f; })
        .property("QuitPanel", [](const MainMenuScript& self) { return is_shown(self.QuitPanel); })
        .property("SettingPannel",
                  [](const MainMenuScript& self) { return is_shown(self.SettingPannel); });
}

} // namespace game
