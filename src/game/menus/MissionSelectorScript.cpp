/*
 * Runs the story's mission list from a fixed table and turns the picked mission into session
 * values. on_start reads the unlock count from the store, opens the buttons, marks the won
 * missions, highlights the newest and schedules its selection by method name. The count must be
 * read first, since UnlockLevels, mark_completed and newest_unlocked all work from UnlockedLevels.
 * select takes the table row for a mission number, shows its instruction, enables the play button
 * and writes type, goal and time into the session, which outlasts the change of scene.
 */
#include "game/menus/MissionSelectorScript.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Store.hpp"
#include "engine/ui/Image.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/world/TrafficSpawner.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace game {
namespace {

// Up to three checkpoint distances in metres, ascending.
struct Checkpoints {
    std::array<float, 3> at{};
    // How many entries of `at` are filled. The rest stay 0 and must not be read as checkpoints:
    // {1000, 2000} gives a count of 2, with an unused 0 behind it.
    std::size_t count = 0;

    // The empty braces in the rows without checkpoints end up here, with a count of 0.
    constexpr Checkpoints() = default;
    constexpr Checkpoints(std::initializer_list<float> list) {
        for (float z : list) {
            // The mission table is constexpr, so a row with a fourth distance would index past the
            // array during constant evaluation and fail to compile.
            at[count++] = z;
        }
    }
};

// The rows fill this aggregate by position, so the member order is part of the table's format.
// Swapping goal and timer would still compile, as both are floats, and would mix up the two values
// in every row.
struct Mission {
    MissionType type;
    // Close calls, kilometres or combo length, by type; for a checkpoint
    // mission the kilometres to the finish.
    float goal;
    // Start time in seconds.
    float timer;
    // In metres, although the goal is in kilometres. In each checkpoint row the last one lies
    // before the finish: mission 14 has its last at 2500 and a goal of 3, which is 3000 metres.
    Checkpoints checkpoints;
    // 0 in the rows that have no checkpoints; select copies it for checkpoint missions only.
    int time_per_checkpoint;
    // Follows the type, not the number.
    std::string_view event;
    // Outside the checkpoint missions this text repeats the goal and the start time as plain
    // characters. Nothing derives it from the numbers, so a change to either must be made in both
    // places.
    std::string_view instruction;
};

using enum MissionType;

// Names no distance or time, so all checkpoint missions can share it.
constexpr std::string_view finish = "Reach to the <color='orange'>Finsh Point</color>";

// The story, in order: the four types take turns. Per row: type, goal,
// start time, checkpoints, seconds per checkpoint, event, instruction.
// clang-format off
constexpr std::array<Mission, MissionSelectorScript::mission_count> missions = {{
    /*  1 */ {Overtake,   5,    40, {},                 0,  "Level_1",
              "Collect <color='cyan'>5</color> <color='orange'>close overtake</color> in "
              "<color='cyan'>40 sec</color>"},
    /*  2 */ {CheckPoint, 2,    40, {1000},             25, "Level_2", finish},
    /*  3 */ {Distance,   2,    60, {},                 0,  "Level_3",
              "Cover <color='cyan'>2 KM</color> <color='orange'>Distance</color> in "
              "<color='cyan'>60 sec</color>"},
    /*  4 */ {Combo,      2,    40, {},                 0,  "Level_4",
              "Collect <color='cyan'>Combo </color> of <color='orange'>2</color> in "
              "<color='cyan'>40 sec</color>"},
    /*  5 */ {Overtake,   7,    40, {},                 0,  "Level_1",
              "Collect <color='cyan'>7</color> <color='orange'>close overtake</color> in "
              "<color='cyan'>40 sec</color>"},
    /*  6 */ {CheckPoint, 3,    45, {1000, 2000},       30, "Level_2", finish},
    /*  7 */ {Distance,   2.5f, 65, {},                 0,  "Level_3",
              "Cover <color='cyan'>2.5 KM</color> <color='orange'>Distance</color> in "
              "<color='cyan'>65 sec</color>"},
    /*  8 */ {Combo,      4,    45, {},                 0,  "Level_4",
              "Collect <color='cyan'>Combo </color> of <color='orange'>4</color> in "
              "<color='cyan'>45 sec</color>"},
    /*  9 */ {Overtake,   9,    45, {},                 0,  "Level_1",
              "Collect <color='cyan'>9</color> <color='orange'>close overtake</color> in "
              "<color='cyan'>45 sec</color>"},
    /* 10 */ {CheckPoint, 4,    30, {1000, 2000, 3000}, 20, "Level_2", finish},
    /* 11 */ {Distance,   3,    70, {},                 0,  "Level_3",
              "Cover <color='cyan'>3 KM</color> <color='orange'>Distance</color> in "
              "<color='cyan'>70 sec</color>"},
    /* 12 */ {Combo,      6,    50, {},                 0,  "Level_4",
              "Collect <color='cyan'>Combo </color> of <color='orange'>6</color> in "
              "<color='cyan'>50 sec</color>"},
    /* 13 */ {Overtake,   11,   50, {},                 0,  "Level_1",
              "Collect <color='cyan'>11</color> <color='orange'>close overtake</color> in "
              "<color='cyan'>50 sec</color>"},
    /* 14 */ {CheckPoint, 3,    50, {2000, 2500},       15, "Level_2", finish},
    /* 15 */ {Distance,   4,    80, {},                 0,  "Level_3",
              "Cover <color='cyan'>4 KM</color> <color='orange'>Distance</color> in "
              "<color='cyan'>80 sec</color>"},
    /* 16 */ {Combo,      8,    65, {},                 0,  "Level_4",
              "Collect <color='cyan'>Combo </color> of <color='orange'>8</color> in "
              "<color='cyan'>65 sec</color>"},
    /* 17 */ {Overtake,   15,   70, {},                 0,  "Level_1",
              "Collect <color='cyan'>15</color> <color='orange'>close overtake</color> in "
              "<color='cyan'>70 sec</color>"},
    /* 18 */ {CheckPoint, 4,    40, {2000, 3000},       20, "Level_2", finish},
    /* 19 */ {Distance,   4.5f, 90, {},                 0,  "Level_3",
              "Cover <color='cyan'>4.5 KM</color> <color='orange'>Distance</color> in "
              "<color='cyan'>90 sec</color>"},
    /* 20 */ {Combo,      10,   80, {},                 0,  "Level_4",
              "Collect <color='cyan'>Combo </color> of <color='orange'>10</color> in "
              "<color='cyan'>80 sec</color>"},
}};
// clang-format on

// The image inside a mission button that takes its touches.
engine::Image* touch_image(const engine::Button& button) {
    // Looks at direct children only and takes the first that has an image, so the order of the
    // children matters. An image on the button's own object is not considered.
    for (const auto* child : button.game_object().children()) {
        if (auto* image = child->get_component<engine::Image>()) {
            return image;
        }
    }
    // A button without such a child is allowed; the caller then sets only the button itself.
    return nullptr;
}

} // namespace

int MissionSelectorScript::newest_unlocked() const {
    // "LevelsUnlocked" is one past the last mission once the story is done
    // (21 after mission 20): the last mission stays the one highlighted and
    // selected. A damaged store below 1 still opens the first mission.
    return std::clamp(UnlockedLevels, 1, mission_count);
}

void MissionSelectorScript::on_start() {
    auto& store = progress(*this);
    // A damaged count would otherwise keep the story shut for good.
    ProgressKeys::repair(store, ProgressKeys::LevelsUnlocked);
    // The floor of 1 matters to mark_completed, which subtracts one and casts to an unsigned type:
    // a count of 0 would wrap to a huge number and mark every mission as done.
    UnlockedLevels = std::max(store.get_int(ProgressKeys::LevelsUnlocked), 1);
    UnlockLevels();
    mark_completed();

    const auto newest = static_cast<std::size_t>(newest_unlocked());
    // newest is at least 1, so the subtraction cannot wrap. A scene with fewer buttons, or with an
    // empty slot here, goes without a highlight, but the mission is still selected below.
    if (newest <= Levels.size() && Levels[newest - 1]) {
        auto* highlight =
            Levels[newest - 1]->game_object().get_component<engine::AnimationController>();
        if (highlight) {
            // Kept so that ResetValues can stop this highlight later; select never moves it to
            // another button.
            anim = engine::handle_of(*highlight);
            highlight->set_enabled(true);
        }
    }
    // The number becomes part of a method name, so 7 calls "Level_7"; each mission number needs a
    // method registered under that name in describe. The call comes after a short delay, so the
    // session still holds its earlier values when on_start returns.
    invoke("Level_" + std::to_string(newest), 0.1);
}

// Only opens buttons and never closes one: those past the newest mission keep the state the scene
// gave them. Calling it again is harmless for the same reason.
void MissionSelectorScript::UnlockLevels() {
    const auto open = std::min(static_cast<std::size_t>(newest_unlocked()), Levels.size());
    for (std::size_t i = 0; i < open; ++i) {
        if (!Levels[i]) {
            continue;
        }
        Levels[i]->interactable = true;
        // The button and its image carry separate flags. Setting only interactable would leave the
        // image's touch_target as the scene had it.
        if (auto* image = touch_image(*Levels[i])) {
            image->touch_target = true;
        }
    }
}

// With UnlockedLevels at 6, done is 5 and the marks at indices 0 to 4 show, for missions 1 to 5.
// At 21 done is 20, so the last mission is marked too although it stays the highlighted one.
void MissionSelectorScript::mark_completed() {
    // Every mission below the newest unlocked one has been won.
    const auto done = std::min(static_cast<std::size_t>(UnlockedLevels - 1), Levels.size());
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        if (!Levels[i]) {
            continue;
        }
        if (auto* mark = Levels[i]->game_object().find_child("Done")) {
            // Written for both outcomes, so a mark left visible in the scene is hidden for a
            // mission not yet won.
            mark->set_active(i < done);
        }
    }
}

// Missions count from 1 and the table from 0. The index is not checked, so number must lie between
// 1 and mission_count.
void MissionSelectorScript::select(int number) {
    const Mission& mission = missions[static_cast<std::size_t>(number - 1)];
    write(InstructionText, std::string(mission.instruction));
    menu::set_interactable(PlayButton, true);
    sound::click();

    auto& settings = session();
    // The same for every mission; _MissionType and the goal fields tell them apart.
    settings.GameMode = 3;
    settings._MissionType = mission.type;
    settings.TimerInSec = mission.timer;
    // Each case writes only the goal fields of its own type. The others keep what an earlier pick
    // left there, so they have to be read together with _MissionType.
    switch (mission.type) {
    case Overtake:
        // The overtake and combo rows hold whole numbers, so the cast drops nothing; fractions
        // such as 2.5 appear only in distance rows.
        settings.OvertakesRequired = static_cast<int>(mission.goal);
        // A static of the spawner and not part of the session, so it also outlasts this screen.
        TrafficSpawner::TrafficDensity = 50;
        break;
    case CheckPoint:
        settings.TargetDistanceInKM = mission.goal;
        // A fresh list: an earlier checkpoint mission's stays only until this.
        settings.CheckPointsAt.assign(mission.checkpoints.at.begin(),
                                      mission.checkpoints.at.begin() +
                                          static_cast<std::ptrdiff_t>(mission.checkpoints.count));
        settings.TimeIncrementOnCheckPoint = mission.time_per_checkpoint;
        TrafficSpawner::TrafficDensity = 30;
        break;
    case Distance:
        settings.TargetDistanceInKM = mission.goal;
        TrafficSpawner::TrafficDensity = 30;
        break;
    case Combo:
        settings.MaxCombo = static_cast<int>(mission.goal);
        break;
    // No row of the table has either of these types.
    case None:
    case OnlyTimer:
        break;
    }
    // The event name looks like a method name but is not tied to it: mission 7 is a distance
    // mission and sends "Level_3".
    send_event(*this, std::string(mission.event));
    settings.CurrentLevelNo = number;
}

// Clears only what the player sees. The session keeps the mission written last, and the play
// button stays blocked until select runs again.
void MissionSelectorScript::ResetValues() {
    write(InstructionText, std::string());
    menu::set_interactable(PlayButton, false);
    // Empty when on_start found no animation controller to highlight.
    if (anim) {
        anim->set_enabled(false);
    }
}

void MissionSelectorScript::LoadGamePlay() {
    sound::click();
    // The car is picked before the run; the chosen mission travels there in the session.
    world().load_scene("Garage");
}

void MissionSelectorScript::load_BackToMainMenu() {
    sound::click();
    // Goes back one step, to the choice of game mode.
    world().load_scene("GameModeSelection");
}

// These strings are looked up at run time, and on_start builds the "Level_" names itself, so
// renaming one here breaks its callers without a compile error. Some names are registered twice:
// the wire takes the scene's reference, the property reports a readable state.
void MissionSelectorScript::describe(engine::TypeBuilder<MissionSelectorScript>& type) {
    type.method("Level_1", &MissionSelectorScript::Level_1)
        .method("Level_2", &MissionSelectorScript::Level_2)
        .method("Level_3", &MissionSelectorScript::Level_3)
        .method("Level_4", &MissionSelectorScript::Level_4)
        .method("Level_5", &MissionSelectorScript::Level_5)
        .method("Level_6", &MissionSelectorScript::Level_6)
        .method("Level_7", &MissionSelectorScript::Level_7)
        .method("Level_8", &MissionSelectorScript::Level_8)
        .method("Level_9", &MissionSelectorScript::Level_9)
        .method("Level_10", &MissionSelectorScript::Level_10)
        .method("Level_11", &MissionSelectorScript::Level_11)
        .method("Level_12", &MissionSelectorScript::Level_12)
        .method("Level_13", &MissionSelectorScript::Level_13)
        .method("Level_14", &MissionSelectorScript::Level_14)
        .method("Level_15", &MissionSelectorScript::Level_15)
        .method("Level_16", &MissionSelectorScript::Level_16)
        .method("Level_17", &MissionSelectorScript::Level_17)
        .method("Level_18", &MissionSelectorScript::Level_18)
        .method("Level_19", &MissionSelectorScript::Level_19)
        .method("Level_20", &MissionSelectorScript::Level_20)
        .method("UnlockLevels", &MissionSelectorScript::UnlockLevels)
        .method("ResetValues", &MissionSelectorScript::ResetValues)
        .method("LoadGamePlay", &MissionSelectorScript::LoadGamePlay)
        .method("load_BackToMainMenu", &MissionSelectorScript::load_BackToMainMenu)
        .wire("Levels", &MissionSelectorScript::Levels)
        .wire("InstructionText", &MissionSelectorScript::InstructionText)
        .wire("PlayButton", &MissionSelectorScript::PlayButton)
        .field("UnlockedLevels", &MissionSelectorScript::UnlockedLevels)
        .field("anim", &MissionSelectorScript::anim)
        .property(
            "InstructionText",
            [](const MissionSelectorScript& self) { return label_text(self.InstructionText); })
        .property(
            "PlayButton",
            [](const MissionSelectorScript& self) { return menu::can_press(self.PlayButton); })
        .property("Levels",
                  [](const MissionSelectorScript& self) {
                      std::vector<bool> pressable;
                      for (const auto& button : self.Levels) {
                          // An empty slot counts as not pressable instead of being skipped, so
                          // element i always belongs to mission i + 1.
                          pressable.push_back(menu::can_press(button));
                      }
                      return pressable;
                  })
        .property("highlighted", [](const MissionSelectorScript& self) {
            // The mission number whose highlight plays, 0 for none.
            for (std::size_t i = 0; i < self.Levels.size(); ++i) {
                // Asks the buttons' own controllers and not anim, so it reports what is really
                // enabled. If several are, the lowest mission number wins.
                const auto& button = self.Levels[i];
                const auto* highlight =
                    button ? button->game_object().get_component<engine::AnimationController>()
                           : nullptr;
                if (highlight && highlight->enabled()) {
                    return static_cast<int>(i) + 1;
                }
            }
            return 0;
        });
}

} // namespace game
