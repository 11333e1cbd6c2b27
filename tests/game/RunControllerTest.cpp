/*
 * Drives single runs frame by frame and checks the rules of scoring, timers, missions and labels.
 * A test starts a run with launch options, usually clears the road so that traffic cannot
 * interfere, and lets one frame pass for the set-up. It then writes speed, position or counters
 * straight into the run and reads the outcome a frame or more later. Values without public access
 * are read by name through field<T>. Speeds are written just before the frame under test, because
 * the run keeps changing them itself.
 */
#include "engine/ui/Text.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "support/RunFixture.hpp"

#include <string>

using testing_support::RunFixture;

class RunController : public RunFixture {};

TEST_F(RunController, ScoreBandsAt70And100AndTopSpeed) {
    struct Case {
        float speed;
        float gain_per_frame; // multiples of the score multiplier
        bool top_speed;
    };
    // The score limits are exclusive and the top-speed limit is inclusive: 70 and 100 still belong
    // to the lower band, while 105 already counts as top speed. With a multiplier of 2.8, a frame
    // at 70.5 earns 2.8 and a frame at 100.5 earns 5.6.
    const Case cases[] = {{70.0f, 0, false},  {70.5f, 1, false},  {100.0f, 1, false},
                          {100.5f, 2, false}, {104.9f, 2, false}, {105.0f, 2, true},
                          {130.0f, 2, true}};
    start({{"map", "4"}, {"weather", "night"}});
    empty_road();
    frames(1);
    const float m = session().ScoreMultiplier;
    ASSERT_FLOAT_EQ(m, 2.8f);
    for (const auto& c : cases) {
        run()._speed = c.speed;
        const float before = run().score;
        const float top_before = run().TouchingTopSpeed;
        frames(1);
        EXPECT_NEAR(run().score - before, c.gain_per_frame * m, 1e-3f) << "speed " << c.speed;
        EXPECT_EQ(run().TouchingTopSpeed > top_before, c.top_speed) << "speed " << c.speed;
        // At 100 or below the panel keeps whatever state it had, so its state says nothing about
        // those cases.
        if (c.speed > 100) {
            EXPECT_EQ(run().TopSpeedPanel->active_self(), c.top_speed) << "speed " << c.speed;
        }
    }
}

TEST_F(RunController, TopSpeedStreakSurvivesADropBelow100) {
    start();
    empty_road();
    frames(1);
    // Half a second at 105, with the speed renewed for each frame so that it cannot fall out of
    // the top-speed range.
    for (int i = 0; i < 30; ++i) {
        run()._speed = 105;
        frames(1);
    }
    const float streak = field<float>(run(), "TopSpeed_once");
    EXPECT_GT(streak, 0.4f);
    run()._speed = 60; // a bump or a crash: the panel and the streak stay as they were
    frames(1);
    EXPECT_TRUE(run().TopSpeedPanel->active_self());
    EXPECT_FLOAT_EQ(field<float>(run(), "TopSpeed_once"), streak);
    // Between 100 and 105 the streak is really broken: the panel closes and the count returns to
    // 0. Dropping below 100 skips that step altogether.
    run()._speed = 102;
    frames(1);
    EXPECT_FALSE(run().TopSpeedPanel->active_self());
    EXPECT_FLOAT_EQ(field<float>(run(), "TopSpeed_once"), 0.0f);
}

TEST_F(RunController, OppositeLaneCountsOnlyBeyondMinus08InTwoWayAtTopSpeed) {
    struct Case {
        const char* mode;
        float x;
        bool counts;
    };
    for (const Case c : {Case{"two-way", -0.8f, false}, Case{"two-way", -0.81f, true},
                         Case{"one-way", -5.0f, false}}) {
        start({{"mode", c.mode}});
        empty_road();
        frames(1);
        for (int i = 0; i < 10; ++i) {
            run()._speed = 105;
            // Position and steering are set again for each frame, which holds the car at the x
            // under test. The limit itself, -0.8, does not count.
            car().set_position({c.x, 0, car().position().z});
            run().RotationValue = 0;
            frames(1);
        }
        EXPECT_EQ(run().OppositeLane_Total > 0, c.counts) << c.mode << " x " << c.x;
        EXPECT_EQ(run().OppositeLanePanel->active_self(), c.counts) << c.mode << " x " << c.x;
    }
}

TEST_F(RunController, GoalsMetCompleteTheMission) {
    start({{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "3"}, {"timer", "60"}});
    empty_road();
    frames(1);
    EXPECT_EQ(run().PlayerLives, 100);
    EXPECT_EQ(field<std::string>(run(), "MissionText"), "3");
    run().CloseOvertakes = 3;
    frames(1);
    EXPECT_TRUE(session().MissionCompleted);
    // LevelFailed turns 1 for a completed mission too, so it marks the end of the run.
    // MissionCompleted tells success from failure.
    EXPECT_EQ(run().LevelFailed, 1);

    start({{"mode", "mission"}, {"mission-type", "combo"}, {"combo", "4"}, {"timer", "60"}});
    empty_road();
    frames(1);
    // The combo count is a static member of CloseCallBonusScript, so it is set on the class and
    // not on the run.
    game::CloseCallBonusScript::combos = 4;
    frames(1);
    EXPECT_TRUE(session().MissionCompleted);
}

TEST_F(RunController, ATimeOutOverridesAGoalMetInTheSameFrame) {
    // A distance goal of 0 km is met at once, on the frame the timer of 0 s runs out.
    start({{"mode", "mission"}, {"mission-type", "distance"}, {"target-km", "0"}, {"timer", "0"}});
    empty_road();
    // Both conditions come true in this one frame, and the time-out has the last word: the mission
    // is not completed and the lives drop to 0.
    frames(1);
    EXPECT_FALSE(session().MissionCompleted);
    EXPECT_EQ(run().PlayerLives, 0);
    EXPECT_EQ(run().LevelFailed, 1);
    EXPECT_FLOAT_EQ(field<float>(run(), "GameOverTime"), 0.5f);
}

TEST_F(RunController, TimerRunsDownOnlyInTimedRuns) {
    start({{"mode", "one-way"}});
    empty_road();
    frames(120);
    // After two seconds the timer still holds 1.0, where a running one would have used it up.
    EXPECT_FLOAT_EQ(field<float>(run(), "tempTimer"), 1.0f);
    EXPECT_FALSE(run().TimerPanel->active_self());

    start({{"mode", "time-attack"}});
    empty_road();
    frames(60);
    EXPECT_NEAR(field<float>(run(), "tempTimer"), 59.0f, 0.02f);
    EXPECT_TRUE(run().TimerPanel->active_self());
    // The label shows the timer of its last refresh, at most 0.2 s ago.
    const float shown = std::stof(field<std::string>(run(), "TimerText"));
    // Running down from 60, the timer stands near 59.0. A label refreshed up to 0.2 s earlier may
    // show as much as 59.2, and the limit leaves a little more for rounding.
    EXPECT_GE(shown, 59.0f);
    EXPECT_LE(shown, 59.25f);
}

TEST_F(RunController, CheckpointMissionPlacesItsGates) {
    start({{"mode", "mission"},
           {"mission-type", "checkpoint"},
           {"checkpoints", "1000"},
           {"target-km", "2"},
           {"time-increment", "25"},
           {"timer", "60"}});
    frames(1);
    auto gates = platform->world().find_all_with_tag("CheckPoint");
    auto finish = platform->world().find_all_with_tag("FinishPoint");
    // The entry in "checkpoints" becomes a gate at that many metres. The target of 2 km becomes
    // the separate finish at 2000 m.
    ASSERT_EQ(gates.size(), 1u);
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_FLOAT_EQ(gates[0]->position().z, 1000.0f);
    EXPECT_FLOAT_EQ(gates[0]->euler_angles().x, 90.0f);
    EXPECT_FLOAT_EQ(finish[0]->position().z, 2000.0f);
    EXPECT_EQ(field<std::string>(run(), "Mission_label_Text"), "Next Checkpoint");
    EXPECT_EQ(field<std::string>(run(), "MissionText"), "1.0");

    run().CheckPointReached();
    EXPECT_EQ(field<std::string>(run(), "Mission_label_Text"), "Finish Point");
    EXPECT_FLOAT_EQ(field<float>(run(), "CheckPointDistance"), 2.0f);
    // Passing the gate adds the time increment: 60 + 25 = 85, less the frame already played.
    EXPECT_NEAR(field<float>(run(), "tempTimer"), 85.0f, 0.05f);
}

// The label counts down the metres to the next gate as they are, never below
// 0: a gate at 2500 m is 2.5 km away, not 2.
TEST_F(RunController, TheCheckpointLabelShowsTheRealDistanceToTheNextGate) {
    const struct {
        const char* checkpoints;
        const char* target_km;
        int passed;
        float z;
        const char* label;
    } cases[] = {
        {"2000,2500", "3", 0, 0, "2.0"},    {"2000,2500", "3", 1, 2010, "0.5"},
        {"2000,2500", "3", 1, 2440, "0.1"}, {"2000,2500", "3", 1, 2520, "0.0"},
        {"2000,2500", "3", 2, 2600, "0.4"}, {"500", "1.5", 0, 0, "0.5"},
        {"500", "1.5", 1, 600, "0.9"},      {"500", "1.5", 1, 1600, "0.0"},
    };
    // Examples with one decimal: 2500 - 2010 is 490 m and reads 0.5, 2500 - 2440 is 60 m and reads
    // 0.1. At 2520 the gate lies behind the car and the label stays at 0.0. Once the gates are
    // passed, the target distance is what counts: 3000 - 2600 reads 0.4.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.checkpoints) + " passed " + std::to_string(c.passed) + " at " +
                     std::to_string(c.z));
        start({{"mode", "mission"},
               {"mission-type", "checkpoint"},
               {"checkpoints", c.checkpoints},
               {"target-km", c.target_km},
               {"timer", "60"}});
        empty_road();
        frames(1);
        for (int i = 0; i < c.passed; ++i) {
            run().CheckPointReached();
        }
        car().set_position({2.5f, 0, c.z});
        // A standing car does not add distance of its own in the frame that is measured.
        run()._speed = 0;
        frames(1);
        EXPECT_EQ(field<std::string>(run(), "MissionText"), c.label);
    }
}

// Behind the pause panel the car stands: it earns no score, no top-speed and
// no opposite-lane time, while the clock of a timed run keeps running.
TEST_F(RunController, NothingIsEarnedWhilePaused) {
    const struct {
        const char* mode;
        float speed;
        float x;
    } cases[] = {{"one-way", 90, 2.5f}, {"two-way", 130, -2.5f}, {"time-attack", 110, 2.5f}};
    // The speeds all lie in the scoring bands, so an unpaused run would earn in each case. The
    // two-way car also sits beyond -0.8, where opposite-lane time would add up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        start({{"mode", c.mode}});
        empty_road();
        frames(1);
        car().set_position({c.x, 0, 10});
        run()._speed = c.speed;
        run().MaxSpeed = 105;
        run().PauseGame(true);
        // Read after the pause has begun, so nothing earned before it can blur the comparison.
        const float score = run().score;
        const float top = run().TouchingTopSpeed;
        const float opposite = run().OppositeLane_Total;
        const float timer = field<float>(run(), "tempTimer");
        seconds(2);
        EXPECT_FLOAT_EQ(run().score, score);
        EXPECT_FLOAT_EQ(run().TouchingTopSpeed, top);
        EXPECT_FLOAT_EQ(run().OppositeLane_Total, opposite);
        if (std::string(c.mode) == "time-attack") {
            EXPECT_NEAR(field<float>(run(), "tempTimer"), timer - 2.0f, 0.05f);
        }
        run().PauseGame(false);
        frames(1);
        // One frame is enough to earn again, which shows that the pause did not bring the speed
        // down to 70 or less.
        EXPECT_GT(run().score, score) << "earning again once resumed";
    }
}

TEST_F(RunController, CheckpointTypeOutsideTimedRunsPlacesNothing) {
    start();
    // Written straight into the session before the first frame, which gives a run that is not
    // timed but still carries a complete checkpoint mission.
    session()._MissionType = game::MissionType::CheckPoint;
    session().CheckPointsAt = {1000};
    session().TargetDistanceInKM = 2;
    frames(1);
    EXPECT_TRUE(platform->world().find_all_with_tag("CheckPoint").empty());
    EXPECT_NE(field<std::string>(run(), "Mission_label_Text"), "Next Checkpoint");
}

TEST_F(RunController, RunStartSetsUpFromTheSession) {
    start({{"car", "2"}, {"control", "buttons"}});
    frames(1);
    EXPECT_EQ(run().MaxSpeed, 145);
    EXPECT_EQ(run().RotationForce, 7);
    EXPECT_EQ(run().Player->name(), "PlayerCar Roadster");
    // An ordinary run starts with 2 lives, where the missions above start with 100.
    EXPECT_EQ(run().PlayerLives, 2);
    EXPECT_EQ(run().MaximumNumberOfCars, 20);
    EXPECT_FLOAT_EQ(run().SpawningDistanceFromPlayer, 280.0f);
    EXPECT_TRUE(run().ControlPanels[0]->active_self());
    EXPECT_TRUE(run().ControlButtons[1]->interactable);
    EXPECT_TRUE(run().cams[0]->enabled());
    EXPECT_FALSE(run().cams[1]->enabled());
    ASSERT_TRUE(run().cams[1]);
    // The second camera hangs below the player's car and so moves along with it.
    EXPECT_TRUE(run().cams[1]->game_object().is_descendant_of(*run().Player));
    // Seeding of a store that has never seen the menus.
    EXPECT_EQ(platform->store().get_int("Rank"), 1);
    EXPECT_EQ(platform->store().get_int("NextRankPoints"), 500);
    EXPECT_EQ(platform->store().flush_count(), 1);
    const auto events = platform->analytics().events();
    // The starting camera is reported as well, before anyone has switched.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "GamePlay_TopCam");

    run().ChangeCamera();
    EXPECT_TRUE(run().cams[1]->enabled());
    EXPECT_FALSE(run().cams[0]->enabled());
    EXPECT_EQ(platform->analytics().events().back().name, "GamePlay_HoodCam");
}

TEST_F(RunController, LabelsRefreshFiveTimesASecond) {
    start();
    empty_road();
    frames(1);
    run().score = 1234.8f;
    frames(1);
    const std::string early = field<std::string>(run(), "ScoreText");
    EXPECT_NE(early, "1234") << "the label waits for its next refresh";
    // Together with the frame before, these 12 make 13 frames, a little over the 0.2 s between
    // refreshes. The label cuts the fraction, so 1234.8 reads 1234 and not 1235.
    frames(12);
    EXPECT_EQ(field<std::string>(run(), "ScoreText"), "1234");
}
