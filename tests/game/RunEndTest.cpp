/*
 * Drives whole runs on the headless platform and checks how they end: at once, after an offer to
 * go on, or not at all. A test starts a run with options, puts state straight into the run,
 * crashes it or lets its clock run out, and steps frames past the waits of the game. The offer
 * stops game time and leaves by a revive, a decline or a lapse, and the last two end the run.
 * Waits are tested from both sides, just before and just after they are due, so a changed delay in
 * the game means changed numbers here.
 */
#include "engine/core/NumberFormat.hpp"
#include "engine/ui/ScreenLoader.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/AudioManager.hpp"
#include "support/GameplayFixture.hpp"

#include <functional>
#include <limits>

using testing_support::GameplayFixture;

class RunEnd : public GameplayFixture {
protected:
    bool over() { return run().IsGameOver; }
    // Looked up by name at run time, so renaming the member breaks the tests when they run, not
    // when they compile. The same goes for the other uses of field.
    bool offer() { return field<bool>(run(), "offerOpen"); }
    std::string status() { return run().GameOverStatus->text; }
    float timer() { return field<float>(run(), "tempTimer"); }
    // An empty handle counts as not shown, so a false result alone does not prove that the panel
    // exists.
    bool shown(const engine::Handle<engine::GameObject>& panel) {
        return panel && panel->active_in_hierarchy();
    }
    // Uses EXPECT and a null check because ASSERT only works in functions that return void. A
    // panel that is not found fails the test and reads as not shown.
    bool not_available_shown() {
        auto* panel = engine::ScreenLoader::find_path(*run().RunningScreenGUI->parent(),
                                                      "AdNotAvailablePanel");
        EXPECT_NE(panel, nullptr);
        return panel && panel->active_in_hierarchy();
    }
    // The two runs with an offer: time attack times out, free ride (with no
    // timer) crashes.
    void open_offer_run(const std::string& mode) {
        if (mode == "free-ride") {
            start({{"mode", "free-ride"}});
        } else {
            start({{"mode", mode.c_str()}, {"timer", "1"}});
        }
        // The run gets two frames to start up before a test changes its state.
        frames(2);
    }
    // The run must come from open_offer_run with the same mode, as that set up what happens here.
    // An ASSERT in a helper leaves only the helper; the test that called it goes on.
    void reach_the_offer(const std::string& mode) {
        if (mode == "free-ride") {
            hit_traffic(120);
            // Just past the 3 s between the crash and the offer.
            seconds(3.1);
        } else {
            run_out_of_time();
        }
        ASSERT_TRUE(offer()) << mode;
    }
    // Runs until the time-out of a timed run has opened the offer.
    void run_out_of_time() {
        // The limit keeps a run that never makes its offer from hanging the test: 2000 frames are
        // about 33 s at 60 a second, far more than the timers of 1 or 2 s used here. The loop
        // stops on the very frame that opens the offer, so tests can count its 4 s from there.
        for (int i = 0; i < 2000 && !offer(); ++i) {
            frames(1);
        }
        ASSERT_TRUE(offer());
    }
};

TEST_F(RunEnd, OpenModesEndOnTheFirstCrashAfterThreeSecondsWithoutAnOffer) {
    struct Case {
        const char* mode;
        const char* key;
    };
    for (const Case c : {Case{"one-way", "OW_HS"}, Case{"two-way", "TW_HS"}}) {
        start({{"mode", c.mode}});
        frames(2);
        // The fraction is there to tell cutting from rounding: 321 must be stored, where rounding
        // would give 322.
        run().score = 321.9f;
        hit_traffic(90);
        ASSERT_EQ(run().LevelFailed, 1) << c.mode;
        EXPECT_EQ(run().PlayerLives, 1);
        seconds(2.9);
        EXPECT_FALSE(over()) << c.mode << ": still inside the 3 s wait";
        // 2.9 s and 0.2 s make 3.1 s, so the end must fall between the two checks.
        seconds(0.2);
        EXPECT_TRUE(over()) << c.mode;
        EXPECT_FALSE(offer());
        EXPECT_FALSE(shown(run().RevivePanel));
        EXPECT_EQ(status(), "Crashed !");
        EXPECT_EQ(store().get_int(c.key), 321) << c.mode;
        EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);
        EXPECT_TRUE(shown(run().GameOverScreen));
        EXPECT_FALSE(shown(run().RunningScreenGUI));
    }
}

// The run's score is cut to 1234. That beats a stored 1000 and replaces it, but leaves a stored
// 1500 alone.
TEST_F(RunEnd, BestScoresKeepTheWholePartOfABetterScoreOnly) {
    struct Case {
        int stored;
        float score;
        int expected;
    };
    for (const Case c : {Case{1000, 1234.8f, 1234}, Case{1500, 1234.8f, 1500}}) {
        // The second argument fills the platform's store, so the run finds an earlier best score
        // in it.
        start({{"mode", "one-way"}},
              [&](platform::HeadlessPlatform& p) { p.store().set_int("OW_HS", c.stored); });
        frames(2);
        run().score = c.score;
        hit_traffic(90);
        seconds(3.1);
        ASSERT_TRUE(over());
        EXPECT_EQ(store().get_int("OW_HS"), c.expected) << c.stored << " vs " << c.score;
    }
}

TEST_F(RunEnd, FreeRideRevivesOnceAtSpeed25AndTheNextCrashEndsTheRun) {
    start({{"mode", "free-ride"}});
    frames(2);
    hit_traffic(120);
    seconds(3.1);
    ASSERT_TRUE(offer()) << "TimerInSec 0 after start-up: the offer opens";
    EXPECT_FALSE(over());
    EXPECT_FLOAT_EQ(run().time().time_scale, 0.0f);
    EXPECT_TRUE(shown(run().RevivePanel));
    EXPECT_EQ(run().ReviveTxt->text, "Revive") << "outside mode 3 the scene's text stays";

    // Called directly, without a video, to test the revive by itself.
    run().Revive();
    EXPECT_FALSE(over());
    // Two lives are one crash away from the end: the next hit leaves one, and with one left the
    // run is over, as in the open modes.
    EXPECT_EQ(run().PlayerLives, 2);
    EXPECT_FLOAT_EQ(run()._speed, 25.0f);
    EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);
    EXPECT_TRUE(run().ReduceLive);
    // Revive only raises the flag; it is in the frames after it that the car is put back and the
    // flag taken down.
    frames(2);
    EXPECT_FALSE(run().ReduceLive) << "the car has put itself back on the road";

    hit_traffic(120);
    seconds(3.1);
    EXPECT_FALSE(offer()) << "the one revive is used";
    EXPECT_TRUE(over());
    EXPECT_EQ(status(), "Crashed !");
}

TEST_F(RunEnd, AVideoWatchedToTheEndRevivesTheCar) {
    start({{"mode", "free-ride"}});
    frames(1);
    platform->ads().deliver_all(); // initialised and loaded
    frames(1);
    hit_traffic(120);
    seconds(3.1);
    ASSERT_TRUE(offer());
    // Starting the video does not revive anyone yet. It logs the event and shows the ad; lives and
    // speed wait for the reward.
    run().WatchVideoToRevive();
    EXPECT_EQ(platform->analytics().events().back().name, "Revive");
    EXPECT_EQ(platform->ads().show_calls(), 1);
    // Longer than the 4 s after which an unanswered offer lapses.
    seconds(5);
    EXPECT_TRUE(offer()) << "watching: the lapse leaves the offer open";
    // Now the end of the video is reported, and the run goes on as after a direct call of Revive,
    // with two lives and the clock running.
    platform->ads().deliver_all();
    frames(1);
    EXPECT_FALSE(offer());
    EXPECT_FALSE(over());
    EXPECT_EQ(run().PlayerLives, 2);
    EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);
}

TEST_F(RunEnd, ALateRewardOrDeclineChangesNothingOnceTheOfferIsGone) {
    start({{"mode", "free-ride"}});
    frames(2);
    hit_traffic(120);
    seconds(3.1);
    ASSERT_TRUE(offer());
    run().WatchVideoToRevive();
    run().hideRevive(); // declined while the video was up
    ASSERT_TRUE(over());
    EXPECT_EQ(run().PlayerLives, 0);

    // Either call can come late, so both must check that the offer is still open. Without that,
    // Revive would set the lives to 2 and raise ReduceLive on a run that already shows its
    // results.
    run().Revive(); // the reward arrives after all
    run().hideRevive();
    EXPECT_EQ(run().PlayerLives, 0);
    EXPECT_FALSE(run().ReduceLive);
    EXPECT_TRUE(over());
}

TEST_F(RunEnd, TimedRunsContinueAfterACrashWithLivesLeft) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "60"}});
    frames(2);
    hit_traffic(120);
    EXPECT_EQ(run().PlayerLives, 99);
    // With lives left the wait is 0.2 s instead of 3 s. The checks fall at 0.15 s and 0.25 s, one
    // on each side of it.
    seconds(0.15);
    EXPECT_EQ(run().LevelFailed, 1) << "the 0.2 s wait is still running";
    seconds(0.1);
    EXPECT_EQ(run().LevelFailed, 0);
    EXPECT_FALSE(over());
    EXPECT_FALSE(offer());
    EXPECT_FLOAT_EQ(run()._speed, 25.0f);
}

TEST_F(RunEnd, The99thCrashOfATimedRunFailsIt) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "60"}});
    frames(2);
    // One crash leaves 99 lives in the test above, so 98 crashes leave 2, and the hit below is the
    // 99th.
    run().PlayerLives = 2;
    hit_traffic(120);
    seconds(0.3);
    EXPECT_TRUE(over());
    EXPECT_FALSE(offer());
    EXPECT_EQ(status(), "Level Failed");
    EXPECT_FALSE(shown(run().Next));
}

TEST_F(RunEnd, TimeOutOffersTenSecondsOnceAndTheExtensionKeepsTheSpeed) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "2"}});
    frames(2);
    run_out_of_time();
    EXPECT_EQ(run().ReviveTxt->text, "Get 10 Sec");
    EXPECT_FLOAT_EQ(run().time().time_scale, 0.0f);
    // Any speed other than 25 will do: Revive sets 25, so 77 shows that the extension does not go
    // the same way.
    run()._speed = 77;

    run().Reward_10_sec();
    EXPECT_FALSE(over());
    EXPECT_FLOAT_EQ(timer(), 10.0f);
    EXPECT_EQ(run().PlayerLives, 50);
    EXPECT_FLOAT_EQ(run()._speed, 77.0f) << "the extension keeps the current speed";
    EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);

    // Half a second short of the 10 s granted, so the run must still be on.
    seconds(9.5);
    EXPECT_FALSE(over());
    // Checks every frame up to the end, because an offer that opened and closed again between two
    // checks would otherwise go unnoticed.
    for (int i = 0; i < 2000 && !over(); ++i) {
        frames(1);
        ASSERT_FALSE(offer()) << "no second offer";
    }
    EXPECT_TRUE(over());
    EXPECT_EQ(status(), "Time's up!") << "a run against the clock alone ends on its clock";
    EXPECT_FLOAT_EQ(timer(), 2.0f) << "the timer label shows the full time again";
}

TEST_F(RunEnd, ALapsedOrDeclinedOfferFailsTheMission) {
    for (const bool decline : {false, true}) {
        start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "1"}});
        frames(2);
        run_out_of_time();
        if (decline) {
            run().hideRevive();
        } else {
            // The offer opened on the last frame of run_out_of_time, so the checks fall at 3.9 s
            // and 4.1 s, on either side of its 4 s.
            seconds(3.9); // real time: the game clock stands still during the offer
            EXPECT_FALSE(over());
            seconds(0.2);
        }
        EXPECT_TRUE(over()) << (decline ? "declined" : "lapsed");
        EXPECT_EQ(status(), "Time's up!");
        EXPECT_FALSE(session().MissionCompleted);
        // No reward for a failed mission, where a completed one gives 500.
        EXPECT_EQ(run().MissionComplete_Total, 0);
    }
}

TEST_F(RunEnd, AVideoPlayingHoldsTheOfferOpenPastTheLapse) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "1"}});
    frames(2);
    // Loads a video before the offer opens; without one the player would get the message that none
    // is available.
    deliver_ads();
    run_out_of_time();
    run().WatchVideoToRevive();
    ASSERT_EQ(platform->ads().show_calls(), 1);
    seconds(6);
    EXPECT_TRUE(offer()) << "the video is still on";
    EXPECT_FALSE(over());
    EXPECT_FALSE(not_available_shown());
    const auto& events = platform->analytics().events();
    // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "Get_10_Sec_rewardedVideo");
}

// Whatever keeps the video from coming, the offer never waits for it for
// good: where nothing will play the player is told, and either way the offer
// has its 4 s again, to decline, to try again, or to lapse.
TEST_F(RunEnd, AVideoThatDoesNotComeNeverLeavesTheGameStoppedBehindTheOffer) {
    // In the first three cases nothing plays and the player is told. In the last one the video
    // plays but is skipped, so there is no reward and no message.
    enum class Why { NoneLoaded, NoNetwork, ShowFails, Skipped };
    const struct {
        Why why;
        const char* mode;
        bool told;
    } cases[] = {
        {Why::NoneLoaded, "time-attack", true}, {Why::NoneLoaded, "free-ride", true},
        {Why::NoNetwork, "time-attack", true},  {Why::ShowFails, "time-attack", true},
        {Why::Skipped, "free-ride", false},
    };
    for (const auto& c : cases) {
        // Each case is played twice, once for each way out of the offer, which makes ten runs.
        for (const bool decline : {false, true}) {
            SCOPED_TRACE(std::string(c.mode) + " case " + std::to_string(static_cast<int>(c.why)) +
                         (decline ? " declined" : " lapsed"));
            open_offer_run(c.mode);
            // Leaving the ads undelivered is what makes the NoneLoaded case.
            if (c.why != Why::NoneLoaded) {
                deliver_ads();
            }
            // Where neither flag is the cause, the script would play the video and grant the
            // reward. A video that did come would therefore close the offer and fail the check
            // below.
            engine::ScriptedAdProvider::Script script;
            script.show_fails = c.why == Why::ShowFails;
            script.reward_earned = c.why != Why::Skipped;
            platform->ads().set_script(script);
            // The network goes only after the video has loaded, so it is the missing connection
            // that counts here, not a missing video.
            platform->device().set_reachable(c.why != Why::NoNetwork);
            reach_the_offer(c.mode);
            // Uses up 3 of the 4 s first. If the count were not started again, the offer would
            // lapse 1 s after the attempt, long before the check at 3.9 s.
            seconds(3);
            run().WatchVideoToRevive();
            deliver_ads();
            EXPECT_EQ(not_available_shown(), c.told);
            EXPECT_TRUE(offer()) << "the offer stays up after the message";
            EXPECT_FLOAT_EQ(run().time().time_scale, 0.0f);
            if (decline) {
                run().hideRevive();
            } else {
                seconds(3.9);
                EXPECT_TRUE(offer()) << "a full 4 s again";
                seconds(0.2);
            }
            EXPECT_TRUE(over());
            seconds(0.3); // its fade out
            EXPECT_FALSE(not_available_shown()) << "the message goes with the offer";
            EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);
        }
    }
}

TEST_F(RunEnd, PausingDuringTheOfferKeepsTheGameStopped) {
    for (const char* mode : {"time-attack", "free-ride"}) {
        SCOPED_TRACE(mode);
        open_offer_run(mode);
        reach_the_offer(mode);
        // Leaving the pause normally sets the clock going again. Here it must stay at 0, or the
        // wreck would drive on behind the open offer.
        run().PauseGame(true);
        frames(3);
        run().PauseGame(false);
        EXPECT_FLOAT_EQ(run().time().time_scale, 0.0f) << "still behind the offer";
        EXPECT_FALSE(game::AudioManager::instance->engine_running()) << "the wreck stays silent";
        EXPECT_TRUE(offer());
        // Only closing the offer lets time run again.
        run().hideRevive();
        EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);
    }
}

TEST_F(RunEnd, CompletingTheHighestMissionUnlocksTheNextOnly) {
    struct Case {
        const char* level;
        int unlocked_before;
        int unlocked_after;
    };
    // The first case wins level 3, the highest one open, and opens level 4. The second replays
    // level 2 with 3 open, and the count stays at 3.
    for (const Case c : {Case{"3", 3, 4}, Case{"2", 3, 3}}) {
        start({{"mode", "mission"},
               {"mission-type", "overtake"},
               {"overtakes", "1"},
               {"level", c.level}},
              [&](platform::HeadlessPlatform& p) {
                  p.store().set_int("LevelsUnlocked", c.unlocked_before);
              });
        frames(2);
        // Meets the goal of one overtake directly; the run notices it in the frames that follow.
        run().CloseOvertakes = 1;
        seconds(0.3);
        ASSERT_TRUE(over()) << "level " << c.level;
        EXPECT_EQ(status(), "Mission Completed");
        EXPECT_EQ(run().MissionComplete_Total, 500);
        EXPECT_EQ(run().MissionAccomplished_Cash->text, "500");
        EXPECT_TRUE(shown(run().Next));
        EXPECT_EQ(store().get_int("LevelsUnlocked"), c.unlocked_after) << "level " << c.level;
        // The flag is down again once the run has ended, even though the mission was won.
        // Afterwards only the status text and the reward tell the result.
        EXPECT_FALSE(session().MissionCompleted);
    }
}

// Level 1 is won from each damaged value. 0, -3 and a string all count as 1, so the win gives 2;
// the string "7" is not read as the number 7. The largest int ends at 21 and must not overflow by
// having one added to it.
TEST_F(RunEnd, ADamagedLevelsUnlockedIsRepairedSoTheFirstWinOpensTheSecond) {
    // A constant used only by value, so the lambdas below can name it without capturing it.
    constexpr int most = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        std::function<void(engine::Store&)> damage;
        int after;
    };
    for (const Case& c : {
             Case{"0", [](engine::Store& s) { s.set_int("LevelsUnlocked", 0); }, 2},
             Case{"-3", [](engine::Store& s) { s.set_int("LevelsUnlocked", -3); }, 2},
             Case{"a string", [](engine::Store& s) { s.set_string("LevelsUnlocked", "7"); }, 2},
             Case{"INT_MAX: the story done",
                  [](engine::Store& s) { s.set_int("LevelsUnlocked", most); }, 21},
         }) {
        SCOPED_TRACE(c.what);
        start(
            {{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "1"}, {"level", "1"}},
            [&](platform::HeadlessPlatform& p) { c.damage(p.store()); });
        frames(2);
        run().CloseOvertakes = 1;
        seconds(0.3);
        ASSERT_TRUE(over());
        EXPECT_EQ(status(), "Mission Completed");
        EXPECT_EQ(store().get_int("LevelsUnlocked"), c.after);
    }
}

TEST_F(RunEnd, TimeAttackRecordsItsBestScore) {
    start({{"mode", "time-attack"}, {"timer", "1"}},
          [](platform::HeadlessPlatform& p) { p.store().set_int("TA_HS", 50); });
    frames(2);
    // The clock still has about a second to run, and the result must be 777, so the score may gain
    // less than 0.3 until then.
    run().score = 777.7f;
    run_out_of_time();
    // The best score is stored when the run ends, not when the offer opens, so the offer has to be
    // closed first.
    run().hideRevive();
    ASSERT_TRUE(over());
    EXPECT_EQ(store().get_int("TA_HS"), 777);
}

TEST_F(RunEnd, TimeRunsOutBehindThePausePanel) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "2"}});
    frames(2);
    // At this speed a running car would earn score, which gives the comparison below its meaning.
    run()._speed = 90;
    run().PauseGame(true);
    EXPECT_FALSE(car().active_self());
    const float score = run().score;
    seconds(1);
    EXPECT_FLOAT_EQ(run().score, score) << "nothing is earned behind the pause panel";
    // Two frames and 1 s off the 2 s leave about 0.97 s.
    EXPECT_LT(timer(), 1.1f) << "the clock keeps running";
    run_out_of_time();
    // The offer opens on top of the pause, and neither panel closes the other.
    EXPECT_TRUE(shown(run().PausePanel));
    EXPECT_TRUE(shown(run().RevivePanel));
    EXPECT_FLOAT_EQ(run().time().time_scale, 0.0f);
}

TEST_F(RunEnd, ResultsTextsOfAOneWayCrash) {
    start({{"mode", "one-way"}});
    frames(2);
    // The z position is the distance driven in metres: 1530 reads as 1.5 km in the results.
    car().set_position({2.5f, 0, 1530});
    run().CloseOvertakes = 12;
    // The results cut the fraction off: 7.6 reads 7.
    run().TouchingTopSpeed = 7.6f;
    run().CashCollected = 30;
    hit_traffic(90);
    seconds(3.1);
    ASSERT_TRUE(over());
    EXPECT_EQ(run().Final_CO->text, "12");
    EXPECT_EQ(run().Final_TS->text, "7");
    EXPECT_EQ(run().Final_TD->text, "1.5");
    EXPECT_EQ(run().Final_OD->text, "0");
    // Ten collected make one in the results: 30 reads 3.
    EXPECT_EQ(run().Final_CC->text, "3");
}

TEST_F(RunEnd, CheckpointAddsTimeOnceThenCountsTowardTheFinish) {
    start({{"mode", "mission"},
           {"mission-type", "checkpoint"},
           {"checkpoints", "1000"},
           {"target-km", "2"},
           {"time-increment", "25"},
           {"timer", "60"}});
    frames(2);
    EXPECT_EQ(run().Mission_label_Text->text, "Next Checkpoint");
    // Ten metres before the gate at 1000, in the middle of a lane.
    car().set_position({2.5f, 0, 990});
    run()._speed = 60;
    const float before = timer();
    for (int i = 0; i < 90; ++i) {
        // Set anew on every frame so that the car keeps going straight to the gate.
        run().RotationValue = 0;
        frames(1);
    }
    ASSERT_GT(car().position().z, 1004.0f) << "the car has passed the gate";
    // 90 frames are 1.5 s, so the timer must stand 23.5 s higher. A gate that counted twice would
    // give 48.5 s and fail.
    EXPECT_NEAR(timer() - before, 25.0f - 1.5f, 0.05f) << "+25 s, minus the 1.5 s driven";
    EXPECT_EQ(field<int>(run(), "CheckPointIndex"), 1);
    // The one checkpoint is passed, so the next distance is the 2 km of the target.
    EXPECT_EQ(field<int>(run(), "CheckPointDistance"), 2);
    EXPECT_EQ(run().Mission_label_Text->text, "Finish Point");
    const float km = car().position().z / 1000.0f;
    // The label shows what is left to the finish in km with one decimal. A car at z 1100 would
    // read 0.9.
    EXPECT_EQ(run().MissionText->text, engine::NumberFormat::F1(2.0f - km));
}
