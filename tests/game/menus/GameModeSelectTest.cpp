/*
 * Checks the mode selection screen: what it shows, what a pick writes to the session and where
 * Play leads. open_with_session() goes through the main menu first, which works out the experience
 * fraction, then puts odd values in the session and loads the screen. A pick then changes the
 * session, the score box and the Play button, and the last pick decides which scene Play opens.
 */
#include "MenuFixture.hpp"

#include <optional>

using game::MissionType;
using testing_support::MenuFixture;

class ModeSelection : public MenuFixture {
protected:
    // A session whose every field a pick may write is set to something no
    // pick writes, so a field left alone shows.
    void open_with_session(const std::function<void(game::OverAllGameManager&)>& preset = {}) {
        open("MainMenuScene", [](platform::HeadlessPlatform& p) {
            p.store().set_int("Rank", 3);
            p.store().set_int("XP", 200);
            p.store().set_int("NextRankPoints", 500);
            p.store().set_int("Cash", 1234);
            // The three scores differ, so a pick that shows another mode's score is caught.
            p.store().set_int("OW_HS", 111);
            p.store().set_int("TW_HS", 222);
            p.store().set_int("TA_HS", 333);
        });
        session().GameMode = 9;
        session()._MissionType = MissionType::Combo;
        session().TimerInSec = 42;
        // Runs after the defaults, so it can replace them, and before the screen loads.
        if (preset) {
            preset(session());
        }
        world().load_scene("GameModeSelection");
        frames(2);
        // Drops the sounds made on the way here, so clicks() counts from 0.
        platform->mixer().clear_events();
    }
    game::GameMode_Select& screen() { return *modes; }
};

TEST_F(ModeSelection, TheHeaderShowsTheStoredRankAndCashAndTheMenusExperienceFraction) {
    open_with_session();
    EXPECT_EQ(screen().Player_Rank_txt->text, "3");
    EXPECT_EQ(screen().Cash_txt->text, "1234");
    // XP 200 over NextRankPoints 500 is 0.4.
    EXPECT_FLOAT_EQ(screen().Player_XP_FillImage->fill_amount(), 0.4f);
}

TEST_F(ModeSelection, EachPickWritesItsRowAndLeavesTheRestAlone) {
    struct Row {
        const char* method;
        bool storymode;
        const char* best_score;
        const char* caption;
        MissionType mission_type;
        int game_mode;
        float timer;
        std::vector<std::string> events;
    };
    // 9, Combo and 42 are the values from before the pick.
    const Row rows[] = {
        {"load_OneWay_Mode",
         false,
         "111",
         "BEST SCORE",
         MissionType::None,
         1,
         1.0f,
         {"Mode_OneWay"}},
        {"load_TwoWay_Mode",
         false,
         "222",
         "BEST SCORE",
         MissionType::None,
         2,
         1.0f,
         {"Mode_TwoWay"}},
        {"load_Timer_Mode",
         false,
         "333",
         "BEST SCORE",
         MissionType::OnlyTimer,
         3,
         60.0f,
         {"Mode_TimeAttack"}},
        {"load_Free_Mode",
         false,
         "",
         "NO SCORE KEPT: JUST DRIVE",
         MissionType::None,
         1,
         42.0f,
         {"Mode_Free"}},
        // The story's own progress, never an empty box.
        {"load_Story_Mode", true, "0 / 20", "MISSIONS COMPLETED", MissionType::Combo, 9, 42.0f, {}},
    };
    // Each row starts from a new session, so no pick sees what the one before it wrote.
    for (const auto& row : rows) {
        open_with_session();
        SCOPED_TRACE(row.method);
        // The old text and the hidden caption make a pick that leaves either alone fail.
        screen().txt_HighScore->set_text("old");
        screen().bestScoreText->set_enabled(false);
        // Play stays locked until a mode is picked.
        ASSERT_FALSE(screen().btn_Play->interactable);
        ASSERT_TRUE(screen().call(row.method));
        EXPECT_EQ(field<bool>(screen(), "storymode"), row.storymode);
        EXPECT_EQ(screen().txt_HighScore->text, row.best_score);
        EXPECT_TRUE(screen().bestScoreText->enabled());
        EXPECT_EQ(screen().bestScoreText->text, row.caption);
        EXPECT_TRUE(screen().btn_Play->interactable);
        EXPECT_EQ(session()._MissionType, row.mission_type);
        EXPECT_EQ(session().GameMode, row.game_mode);
        EXPECT_FLOAT_EQ(session().TimerInSec, row.timer);
        EXPECT_EQ(events(), row.events);
        EXPECT_EQ(clicks(), 1);
    }
}

TEST_F(ModeSelection, FreeRideAfterTimeAttackKeepsItsSixtySeconds) {
    open_with_session();
    screen().load_Timer_Mode();
    // The free pick writes the mode but not the timer, so 60 is left from the time attack, where a
    // one-way pick would have put 1.
    screen().load_Free_Mode();
    EXPECT_EQ(session().GameMode, 1);
    EXPECT_EQ(session()._MissionType, MissionType::None);
    EXPECT_FLOAT_EQ(session().TimerInSec, 60.0f);
}

TEST_F(ModeSelection, TheStoryPickWritesNothingToTheSession) {
    // Level, checkpoints and overtakes get values too, since the defaults cover just the mode, the
    // mission type and the timer.
    open_with_session([](game::OverAllGameManager& s) {
        s.CurrentLevelNo = 4;
        s.CheckPointsAt = {5.0f};
        s.OvertakesRequired = 8;
    });
    screen().load_Story_Mode();
    EXPECT_EQ(session().GameMode, 9);
    EXPECT_EQ(session().CurrentLevelNo, 4);
    EXPECT_EQ(session().CheckPointsAt, std::vector<float>{5.0f});
    EXPECT_EQ(session().OvertakesRequired, 8);
}

TEST_F(ModeSelection, PlayLeadsToTheMissionsForTheStoryAndToTheGarageOtherwise) {
    struct Case {
        std::vector<const char*> picks;
        const char* scene;
    };
    // The last two cases pick twice: the later pick decides, in either order.
    for (const Case& c : {Case{{"load_Story_Mode"}, "Mission Selector"},
                          Case{{"load_OneWay_Mode"}, "Garage"}, Case{{"load_Free_Mode"}, "Garage"},
                          Case{{"load_Story_Mode", "load_TwoWay_Mode"}, "Garage"},
                          Case{{"load_Timer_Mode", "load_Story_Mode"}, "Mission Selector"}}) {
        open_with_session();
        for (const char* pick : c.picks) {
            screen().call(pick);
        }
        screen().PLayGame();
        frames(1);
        EXPECT_EQ(world().active_scene(), c.scene) << c.picks.back();
        // One click for each pick and one for Play: two picks make 3.
        EXPECT_EQ(clicks(), static_cast<int>(c.picks.size()) + 1);
    }
}

TEST_F(ModeSelection, BackReturnsToTheMainMenu) {
    open_with_session();
    screen().load_BackToMainMenu();
    frames(1);
    EXPECT_EQ(world().active_scene(), "MainMenuScene");
    EXPECT_EQ(clicks(), 1);
}

TEST_F(ModeSelection, ResettingTheAnimatorsStopsEveryModeButtonsAnimationSilently) {
    open_with_session();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_EQ(screen().btn_GameModes.size(), 5u);
    screen().resetAllAnimtors();
    for (const auto& button : screen().btn_GameModes) {
        const auto* animation = button->game_object().get_component<engine::AnimationController>();
        EXPECT_FALSE(animation->enabled()) << button->game_object().name();
    }
    EXPECT_EQ(clicks(), 0);
}

TEST_F(ModeSelection, OnlyTheCaptionMayBeLeftOutOfTheScene) {
    for (const auto& wire : game::GameMode_Select::static_type().wires()) {
        // Compares in both directions: making another wire optional fails here, and so does making
        // the caption required.
        EXPECT_EQ(wire.optional, wire.name == "bestScoreText") << wire.name;
    }
}
