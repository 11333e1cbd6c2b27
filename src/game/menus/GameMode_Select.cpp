/*
 * Runs the mode selection screen: the player picks a mode, sees its score or story progress, and
 * goes on to the next scene. Each mode is a constant ModePick, and the load_ methods for the modes
 * just hand theirs to pick, which updates the widgets and copies the mode's values into the
 * session settings. pick also sets storymode, which PLayGame later reads to choose the scene.
 * Missing buttons in btn_GameModes are skipped without shifting the positions of the others.
 */
#include "game/menus/GameMode_Select.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/presentation/AudioManager.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <string>

namespace game {

// What choosing a mode writes; an empty value is left as it was.
struct ModePick {
    // Its place in btn_GameModes, where the pick is marked.
    int button = 0;
    // Chooses both the text in the score box and the scene that PLayGame loads.
    bool story = false;
    // The best score shown; none shows the caption alone.
    const char* best_score_key = nullptr;
    const char* caption = "BEST SCORE";
    std::optional<MissionType> mission_type;
    std::optional<int> game_mode;
    std::optional<float> timer;
    // The story sends none.
    const char* event = nullptr;
};

namespace {

// These values are positional, so a field added to or moved within ModePick must be matched in
// each of the five constants.
constexpr ModePick one_way{0, false, "OW_HS",      "BEST SCORE", MissionType::None,
                           1, 1.0f,  "Mode_OneWay"};
constexpr ModePick two_way{1, false, "TW_HS",      "BEST SCORE", MissionType::None,
                           2, 1.0f,  "Mode_TwoWay"};
constexpr ModePick time_attack{2, false, "TA_HS",          "BEST SCORE", MissionType::OnlyTimer,
                               3, 60.0f, "Mode_TimeAttack"};
// One-way traffic with no best score of its own, keeping the start time of
// whatever was picked before.
constexpr ModePick free_ride{
    3, false,        nullptr,    "NO SCORE KEPT: JUST DRIVE", MissionType::None,
    1, std::nullopt, "Mode_Free"};
// The mission screen writes everything a mission needs; the box shows the
// story's own progress instead of a score.
constexpr ModePick story{
    4, true, nullptr, "MISSIONS COMPLETED", std::nullopt, std::nullopt, std::nullopt, nullptr};

constexpr int mission_count = 20;

std::string missions_completed(const engine::Store& store) {
    // The stored number is one ahead of the missions done: 1 gives 0 and 5 gives 4. The clamp
    // turns a missing or zero value into 0 and keeps anything above 21 at 20.
    const int done = std::clamp(store.get_int("LevelsUnlocked") - 1, 0, mission_count);
    return fmt::format("{} / {}", done, mission_count);
}

} // namespace

void GameMode_Select::on_start() {
    menu::show_header(progress(*this), Player_XP_FillImage, session().xp_fill_value,
                      Player_Rank_txt, Cash_txt);
    // No button has index -1, so this clears every mark until the player picks.
    mark_picked(-1);
}

void GameMode_Select::mark_picked(int picked) {
    for (std::size_t i = 0; i < btn_GameModes.size(); ++i) {
        if (!btn_GameModes[i]) {
            continue;
        }
        // A button without a child of this name simply shows no mark.
        if (auto* mark = btn_GameModes[i]->game_object().find_child("Picked")) {
            mark->set_active(static_cast<int>(i) == picked);
        }
    }
}

void GameMode_Select::pick(const ModePick& mode) {
    sound::click();
    storymode = mode.story;
    const auto& store = progress(*this);
    // Three cases: story progress, the stored best score, or an empty text. The empty text matters
    // for free ride, as it clears the score left by the mode picked before.
    write(txt_HighScore, mode.story ? missions_completed(store)
                         : mode.best_score_key
                             ? engine::NumberFormat::integer(
                                   static_cast<long long>(store.get_int(mode.best_score_key)))
                             : std::string());
    // This label is wired as optional, so a scene may lack it; the rest of the pick goes on
    // without it.
    if (bestScoreText) {
        bestScoreText->set_enabled(true);
        bestScoreText->set_text(mode.caption);
    }
    mark_picked(mode.button);
    menu::set_interactable(btn_Play, true);

    auto& settings = session();
    // Only the values a mode carries are written, so earlier picks can show through. Time attack
    // sets the timer to 60; free ride after it leaves 60 in place, while one-way sets it to 1. The
    // story changes none of the three.
    if (mode.mission_type) {
        settings._MissionType = *mode.mission_type;
    }
    if (mode.game_mode) {
        settings.GameMode = *mode.game_mode;
    }
    if (mode.timer) {
        settings.TimerInSec = *mode.timer;
    }
    if (mode.event) {
        send_event(*this, mode.event);
    }
}

void GameMode_Select::load_OneWay_Mode() {
    pick(one_way);
}
void GameMode_Select::load_TwoWay_Mode() {
    pick(two_way);
}
void GameMode_Select::load_Timer_Mode() {
    pick(time_attack);
}
void GameMode_Select::load_Free_Mode() {
    pick(free_ride);
}
void GameMode_Select::load_Story_Mode() {
    pick(story);
}

void GameMode_Select::PLayGame() {
    sound::click();
    // The story goes through the mission screen, which supplies the settings its pick left alone;
    // the other modes go straight to the garage.
    world().load_scene(storymode ? "Mission Selector" : "Garage");
}

void GameMode_Select::load_BackToMainMenu() {
    sound::click();
    world().load_scene("MainMenuScene");
}

// Switches off the animation controller of each mode button that has one; nothing in this class
// switches them on again.
void GameMode_Select::resetAllAnimtors() {
    for (const auto& button : btn_GameModes) {
        if (!button) {
            continue;
        }
        if (auto* animation = button->game_object().get_component<engine::AnimationController>()) {
            animation->set_enabled(false);
        }
    }
}

void GameMode_Select::describe(engine::TypeBuilder<GameMode_Select>& type) {
    type.method("load_OneWay_Mode", &GameMode_Select::load_OneWay_Mode)
        .method("load_TwoWay_Mode", &GameMode_Select::load_TwoWay_Mode)
        .method("load_Timer_Mode", &GameMode_Select::load_Timer_Mode)
        .method("load_Free_Mode", &GameMode_Select::load_Free_Mode)
        .method("load_Story_Mode", &GameMode_Select::load_Story_Mode)
        .method("PLayGame", &GameMode_Select::PLayGame)
        .method("load_BackToMainMenu", &GameMode_Select::load_BackToMainMenu)
        .method("resetAllAnimtors", &GameMode_Select::resetAllAnimtors)
        .wire("btn_GameModes", &GameMode_Select::btn_GameModes)
        .wire("btn_Play", &GameMode_Select::btn_Play)
        .wire("txt_HighScore", &GameMode_Select::txt_HighScore)
        .wire_optional("bestScoreText", &GameMode_Select::bestScoreText)
        .wire("Cash_txt", &GameMode_Select::Cash_txt)
        .wire("Player_XP_FillImage", &GameMode_Select::Player_XP_FillImage)
        .wire("Player_Rank_txt", &GameMode_Select::Player_Rank_txt)
        .field("storymode", &GameMode_Select::storymode)
        .property("txt_HighScore",
                  [](const GameMode_Select& self) { return label_text(self.txt_HighScore); })
        .property("bestScoreText",
                  [](const GameMode_Select& self) {
                      // Reports whether the caption is switched on, not its text, unlike the label
                      // properties around it. A missing label reads as false.
                      return self.bestScoreText && self.bestScoreText->enabled();
                  })
        .property("btn_Play",
                  [](const GameMode_Select& self) { return menu::can_press(self.btn_Play); })
        .property("Cash_txt", [](const GameMode_Select& self) { return label_text(self.Cash_txt); })
        .property("Player_Rank_txt",
                  [](const GameMode_Select& self) { return label_text(self.Player_Rank_txt); })
        .property("Player_XP_FillImage", [](const GameMode_Select& self) {
            return menu::fill_of(self.Player_XP_FillImage);
        });
}

} // namespace game
