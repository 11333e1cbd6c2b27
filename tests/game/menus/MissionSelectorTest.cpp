/*
 * Checks how the mission screen unlocks its buttons, picks a mission by itself shortly after entry
 * and writes the chosen mission's rules into the session. A test enters with a stored unlock count
 * and is then just before the automatic selection; waiting 0.1 s or more lets it happen. From
 * there it calls the mission methods or leaves the screen. Results are read from the session, the
 * static traffic density, the widgets and the sent events, and compared with a mission table kept
 * here.
 */
#include "MenuFixture.hpp"
#include "game/world/TrafficSpawner.hpp"

#include <fmt/format.h>

using game::MissionType;
using testing_support::MenuFixture;

class MissionSelection : public MenuFixture {
protected:
    // The mission screen entered with this unlock count stored, 0.1 s not yet passed.
    void enter(std::optional<engine::Store::Value> levels_unlocked) {
        open("Mission Selector", [&](platform::HeadlessPlatform& p) {
            // Without a value the key stays missing, and the screen meets an empty store.
            if (!levels_unlocked) {
                return;
            }
            // The stored type is kept as given, because an int and a float under this key are read
            // differently; one case below depends on that.
            if (const int* count = std::get_if<int>(&*levels_unlocked)) {
                p.store().set_int("LevelsUnlocked", *count);
            } else {
                p.store().set_float("LevelsUnlocked", std::get<float>(*levels_unlocked));
            }
        });
    }
    // Lets a test pass a plain number; the wrapped value then goes to the overload above.
    void enter(int levels_unlocked) { enter(engine::Store::Value(levels_unlocked)); }
    game::MissionSelectorScript& screen() { return *missions; }
    // Counts the buttons that can be pressed. The touch targets are counted separately below, and
    // the two have to agree for a lock to be complete.
    int pressable() {
        int n = 0;
        for (const auto& level : screen().Levels) {
            n += level->interactable ? 1 : 0;
        }
        return n;
    }
    // Looks at the image on each button's first child, which the fixture creates with its touch
    // target off.
    int touchable() {
        int n = 0;
        for (const auto& level : screen().Levels) {
            n += level->game_object()
                         .children()
                         .front()
                         ->get_component<engine::Image>()
                         ->touch_target
                     ? 1
                     : 0;
        }
        return n;
    }
};

// The missions as the story is designed, written out once more here so that
// a slip in the game's own table shows.
struct Expected {
    MissionType type;
    // One number for all types: overtakes to collect, kilometres to cover or the combo to reach.
    // Checkpoint missions use it as a distance too.
    float goal;
    float timer;
    std::vector<float> checkpoints;
    int time_per_checkpoint;
    const char* event;
};

// The types repeat in fours, so mission n has the type of entry (n - 1) % 4: mission 7 gives 2, a
// distance mission. The event goes with the type and not with the number, so missions 1 and 5 both
// send "Level_1".
const Expected story[] = {
    {MissionType::Overtake, 5, 40, {}, 0, "Level_1"},
    {MissionType::CheckPoint, 2, 40, {1000}, 25, "Level_2"},
    {MissionType::Distance, 2, 60, {}, 0, "Level_3"},
    {MissionType::Combo, 2, 40, {}, 0, "Level_4"},
    {MissionType::Overtake, 7, 40, {}, 0, "Level_1"},
    {MissionType::CheckPoint, 3, 45, {1000, 2000}, 30, "Level_2"},
    {MissionType::Distance, 2.5f, 65, {}, 0, "Level_3"},
    {MissionType::Combo, 4, 45, {}, 0, "Level_4"},
    {MissionType::Overtake, 9, 45, {}, 0, "Level_1"},
    {MissionType::CheckPoint, 4, 30, {1000, 2000, 3000}, 20, "Level_2"},
    {MissionType::Distance, 3, 70, {}, 0, "Level_3"},
    {MissionType::Combo, 6, 50, {}, 0, "Level_4"},
    {MissionType::Overtake, 11, 50, {}, 0, "Level_1"},
    {MissionType::CheckPoint, 3, 50, {2000, 2500}, 15, "Level_2"},
    {MissionType::Distance, 4, 80, {}, 0, "Level_3"},
    {MissionType::Combo, 8, 65, {}, 0, "Level_4"},
    {MissionType::Overtake, 15, 70, {}, 0, "Level_1"},
    {MissionType::CheckPoint, 4, 40, {2000, 3000}, 20, "Level_2"},
    {MissionType::Distance, 4.5f, 90, {}, 0, "Level_3"},
    {MissionType::Combo, 10, 80, {}, 0, "Level_4"},
};

// The instruction a mission shows follows from its goal and time.
std::string instruction(const Expected& m) {
    switch (m.type) {
    case MissionType::Overtake:
        return fmt::format(
            "Collect <color='cyan'>{}</color> <color='orange'>close overtake</color> "
            "in <color='cyan'>{} sec</color>",
            m.goal, m.timer);
    case MissionType::Distance:
        return fmt::format("Cover <color='cyan'>{} KM</color> <color='orange'>Distance</color> in "
                           "<color='cyan'>{} sec</color>",
                           m.goal, m.timer);
    case MissionType::Combo:
        return fmt::format("Collect <color='cyan'>Combo </color> of <color='orange'>{}</color> in "
                           "<color='cyan'>{} sec</color>",
                           m.goal, m.timer);
    // Checkpoint missions end here; their text names neither goal nor time.
    default:
        return "Reach to the <color='orange'>Finsh Point</color>";
    }
}

TEST_F(MissionSelection, EveryMissionWritesItsRowAndOnlyItsOwnGoal) {
    enter(20);
    // Lets the automatic selection pass first, so it cannot write into the session in the middle
    // of the loop.
    seconds(0.5);
    // The loop below indexes the table up to 19, so a shorter table has to stop the test here.
    ASSERT_EQ(std::size(story), 20u);
    for (int n = 1; n <= 20; ++n) {
        const Expected& m = story[n - 1];
        SCOPED_TRACE("mission " + std::to_string(n));
        // Values no mission writes, so a goal written by the wrong type shows.
        auto& s = session();
        s.GameMode = 0;
        s.OvertakesRequired = -1;
        s.TargetDistanceInKM = -1;
        s.MaxCombo = -1;
        s.CheckPointsAt = {-1};
        s.TimeIncrementOnCheckPoint = -1;
        // Static, so it belongs to no platform and has to be set by hand before each mission.
        game::TrafficSpawner::TrafficDensity = 7;
        // Switched off again each time, so that each mission has to unlock Play itself.
        screen().PlayButton->interactable = false;
        // Forgets the clicks so far, so the count below is that of this selection alone. The
        // events are not cleared, so their growth is measured from the size taken next.
        platform->mixer().clear_events();
        const auto sent = events().size();

        ASSERT_TRUE(screen().call("Level_" + std::to_string(n)));
        EXPECT_EQ(s.GameMode, 3);
        EXPECT_EQ(s._MissionType, m.type);
        EXPECT_FLOAT_EQ(s.TimerInSec, m.timer);
        EXPECT_EQ(s.CurrentLevelNo, n);
        const bool overtake = m.type == MissionType::Overtake;
        const bool checkpoint = m.type == MissionType::CheckPoint;
        const bool distance = m.type == MissionType::Distance;
        const bool combo = m.type == MissionType::Combo;
        EXPECT_EQ(s.OvertakesRequired, overtake ? static_cast<int>(m.goal) : -1);
        // Checkpoint and distance missions share this field; the other two types must leave the
        // -1.
        EXPECT_FLOAT_EQ(s.TargetDistanceInKM, checkpoint || distance ? m.goal : -1.0f);
        EXPECT_EQ(s.MaxCombo, combo ? static_cast<int>(m.goal) : -1);
        EXPECT_EQ(s.CheckPointsAt, checkpoint ? m.checkpoints : std::vector<float>{-1});
        EXPECT_EQ(s.TimeIncrementOnCheckPoint, checkpoint ? m.time_per_checkpoint : -1);
        // Overtake missions set 50, checkpoint and distance missions 30, and combo missions leave
        // the 7 from above.
        EXPECT_EQ(game::TrafficSpawner::TrafficDensity, overtake ? 50 : combo ? 7 : 30);
        EXPECT_EQ(screen().InstructionText->text, instruction(m));
        EXPECT_TRUE(screen().PlayButton->interactable);
        EXPECT_EQ(clicks(), 1);
        ASSERT_EQ(events().size(), sent + 1);
        EXPECT_EQ(events().back(), m.event) << "the event follows the type";
    }
}

TEST_F(MissionSelection, AnOvertakeMissionKeepsTheCheckpointsOfTheMissionBefore) {
    enter(2);
    seconds(0.5);
    // Called directly, so the lock on its button plays no part. It leaves {1000, 2000}; if mission
    // 2 appended its own, the list would read {1000, 2000, 1000}.
    screen().Level_6();
    screen().Level_2();
    EXPECT_EQ(session().CheckPointsAt, std::vector<float>{1000}) << "replaced, not appended";
    // An overtake mission writes only its own goal, so the checkpoints, the 25 seconds and the
    // distance of 2 are all left over from mission 2.
    screen().Level_1();
    EXPECT_EQ(session()._MissionType, MissionType::Overtake);
    EXPECT_EQ(session().OvertakesRequired, 5);
    EXPECT_EQ(session().CheckPointsAt, std::vector<float>{1000});
    EXPECT_EQ(session().TimeIncrementOnCheckPoint, 25);
    EXPECT_FLOAT_EQ(session().TargetDistanceInKM, 2.0f);
}

TEST_F(MissionSelection, TheNewestUnlockedMissionIsHighlightedAndSelectedJustAfterEntry) {
    struct Case {
        const char* what;
        engine::Store::Value stored;
        int open;
        int selected;
        const char* event;
    };
    // The count is brought into 1 to 20: 21 gives 20 and -3 gives 1. A count stored as a float is
    // not converted, so 4.0 counts as 1 and not as 4.
    for (const Case& c :
         {Case{"first visit", 1, 1, 1, "Level_1"}, Case{"seven unlocked", 7, 7, 7, "Level_3"},
          Case{"the story done", 21, 20, 20, "Level_4"},
          Case{"a count below 1", -3, 1, 1, "Level_1"},
          Case{"a count stored as a float", 4.0f, 1, 1, "Level_1"}}) {
        // Only one frame has passed after this, so the buttons are already unlocked but no mission
        // is selected yet.
        enter(c.stored);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pressable(), c.open);
        EXPECT_EQ(touchable(), c.open);
        EXPECT_EQ(field<int>(screen(), "highlighted"), c.selected);
        // The field reads as the object's name and the component's type, which ties the highlight
        // to the right button.
        EXPECT_EQ(field<std::string>(screen(), "anim"),
                  "Mission " + std::to_string(c.selected) + "/AnimationController");
        EXPECT_TRUE(screen().InstructionText->text.empty()) << "nothing selected on entry";
        EXPECT_FALSE(screen().PlayButton->interactable);
        EXPECT_TRUE(events().empty());

        // Together with the entry frame this takes the screen past its delay. The selection then
        // acts like a press, with one event and one click.
        seconds(0.1);
        EXPECT_EQ(session().CurrentLevelNo, c.selected);
        EXPECT_TRUE(screen().PlayButton->interactable);
        EXPECT_FALSE(screen().InstructionText->text.empty());
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        EXPECT_EQ(clicks(), 1);
    }
}

TEST_F(MissionSelection, FewerButtonsThanUnlockedMissionsAreAllOpenedAndNoneBeyond) {
    // Has to come before enter, since the builder reads it while making the buttons.
    mission_buttons = 5;
    enter(7);
    EXPECT_EQ(pressable(), 5);
    EXPECT_EQ(field<int>(screen(), "highlighted"), 0) << "mission 7 has no button here";
    seconds(0.2);
    // The selection goes by the stored count and not by the buttons, so mission 7 is chosen
    // although only five buttons exist.
    EXPECT_EQ(session().CurrentLevelNo, 7);
}

TEST_F(MissionSelection, ResettingClearsTheSelectionButKeepsTheSession) {
    enter(3);
    seconds(0.2);
    ASSERT_EQ(session().CurrentLevelNo, 3);
    // Clears what the screen shows. The chosen mission stays in the session, so a run could still
    // use it.
    screen().ResetValues();
    EXPECT_TRUE(screen().InstructionText->text.empty());
    EXPECT_FALSE(screen().PlayButton->interactable);
    EXPECT_EQ(field<int>(screen(), "highlighted"), 0);
    EXPECT_EQ(session().CurrentLevelNo, 3);
    EXPECT_EQ(session()._MissionType, MissionType::Distance);
}

TEST_F(MissionSelection, PlayLeadsToTheGarageAndBackToTheModes) {
    struct Case {
        const char* method;
        const char* scene;
    };
    for (const Case c :
         {Case{"LoadGamePlay", "Garage"}, Case{"load_BackToMainMenu", "GameModeSelection"}}) {
        // Entered anew for each case, and left at once, so the single click can only come from the
        // button.
        enter(1);
        ASSERT_TRUE(screen().call(c.method));
        frames(1);
        EXPECT_EQ(world().active_scene(), c.scene);
        EXPECT_EQ(clicks(), 1) << "the automatic selection had not come yet";
    }
}

// Mission 10 has to pass two scene loads unchanged. Each of those scenes adds the persistent
// objects again, which must not reset the session.
TEST_F(MissionSelection, ASelectionSurvivesTheWayToTheRun) {
    enter(10);
    seconds(0.2);
    screen().LoadGamePlay();
    frames(1);
    world().load_scene("Level_1");
    frames(1);
    EXPECT_EQ(session().CurrentLevelNo, 10);
    EXPECT_EQ(session().CheckPointsAt, (std::vector<float>{1000, 2000, 3000}));
    EXPECT_FLOAT_EQ(session().TimerInSec, 30.0f);
}
