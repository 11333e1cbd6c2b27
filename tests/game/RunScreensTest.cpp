// What the run's screens show as a player meets them: the boxes each mode
// needs and no empty ones.
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScreenLoader.hpp"
#include "game/core/RankPromotion.hpp"
#include "support/GameplayFixture.hpp"

namespace {

using testing_support::GameplayFixture;

// Adds nothing to the fixture, but gives the tests their suite and is the base of RunKeys below.
class RunScreens : public GameplayFixture {};

TEST_F(RunScreens, OnlyARunWithAGoalShowsTheMissionBox) {
    struct Case {
        Options options;
        bool mission_box;
    };
    // A timer mission has no mission box, as its goal is the clock itself. An overtake or distance
    // mission has something to count and shows one.
    const Case cases[] = {
        {{{"mode", "one-way"}}, false},
        {{{"mode", "time-attack"}}, false},
        {{{"mode", "mission"}, {"mission-type", "timer"}}, false},
        {{{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "5"}}, true},
        {{{"mode", "mission"}, {"mission-type", "distance"}, {"target-km", "2"}}, true},
    };
    for (const auto& c : cases) {
        start(c.options);
        frames(2);
        SCOPED_TRACE(static_cast<int>(session()._MissionType));
        EXPECT_EQ(run().MissionStatusPanel->active_self(), c.mission_box);
        // Compares the two truths, so a timer panel that shows without need fails as well as one
        // that is missing.
        EXPECT_TRUE(run().TimerPanel->active_self() == (session().GameMode == 3));
    }
}

// Not on the line between the two middle lanes, where every passing car
// would be a close call for nothing.
TEST_F(RunScreens, EveryRunStartsInTheMiddleOfALane) {
    for (const char* mode : {"one-way", "two-way", "time-attack", "free-ride"}) {
        for (const char* car_index : {"0", "3"}) {
            start({{"mode", mode}, {"car", car_index}});
            // Half a second of frames, so the car has to keep to the middle of its lane after the
            // start as well.
            frames(30);
            EXPECT_FLOAT_EQ(car().position().x, 2.5f) << mode << " car " << car_index;
        }
    }
}

} // namespace

TEST_F(RunScreens, TheResultsSayHowTheRunEndedWithTheModesBestAndAMissionsReward) {
    struct Case {
        Options options;
        const char* best_key;
        int stored_best;
        bool completed;
        const char* status;
        const char* best; // as the player reads it
        bool reward_row;
    };
    // The score is always 1234.8, cut to 1234. It beats a stored 10 and 0, but not 5000, and an
    // equal 1234 is no new best either. Missions show no best score; they name a key only because
    // each row needs one to write to.
    const Case cases[] = {
        {{{"mode", "one-way"}}, "OW_HS", 10, false, "Crashed !", "BEST 1234   NEW BEST!", false},
        {{{"mode", "two-way"}}, "TW_HS", 5000, false, "Crashed !", "BEST 5000", false},
        {{{"mode", "time-attack"}},
         "TA_HS",
         0,
         false,
         "Time's up!",
         "BEST 1234   NEW BEST!",
         false},
        {{{"mode", "time-attack"}}, "TA_HS", 1234, false, "Time's up!", "BEST 1234", false},
        {{{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "5"}},
         "TA_HS",
         0,
         true,
         "Mission Completed",
         "",
         true},
        {{{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "5"}},
         "TA_HS",
         0,
         false,
         "Level Failed",
         "",
         false},
    };
    for (const auto& c : cases) {
        start(c.options);
        frames(2);
        // Written after the start and before GameOver, which compares the score with it.
        store().set_int(c.best_key, c.stored_best);
        SCOPED_TRACE(c.status);
        run().score = 1234.8f;
        // The clock ran out; a timed run is over with its last life.
        ASSERT_TRUE(run().type().find_field("tempTimer")->write(run(), 0.0));
        run().PlayerLives = 0;
        // Decides alone whether a mission counts as won: the two overtake rows differ in nothing
        // else, and no overtakes are made.
        session().MissionCompleted = c.completed;
        // Called directly, which passes over the crash, its wait and the offer.
        run().GameOver();
        frames(1);
        EXPECT_EQ(run().GameOverStatus->text, c.status);
        EXPECT_EQ(run().BestScoreText->displayed_text(), c.best);
        EXPECT_EQ(run().MissionRewardRow->active_self(), c.reward_row);
        if (c.reward_row) {
            EXPECT_EQ(run().MissionAccomplished_text->text, "OK");
            EXPECT_EQ(run().MissionAccomplished_Cash->text, "500");
        }
    }
}

TEST_F(RunScreens, TwoWayTrafficShowsTheRoadsCentreLineWhereOneWayHasItsDashes) {
    for (const bool two_way : {false, true}) {
        start({{"mode", two_way ? "two-way" : "one-way"}});
        frames(2);
        auto roads = world().find_all_with_tag("Road");
        ASSERT_FALSE(roads.empty());
        for (auto* road : roads) {
            int centre_lines = 0;
            int middle_dashes = 0;
            for (auto* part : road->children()) {
                const float x = part->local_position().x;
                // A two-way road has two pieces of this name on each stretch, a one-way road none.
                centre_lines += part->name() == "Centre line" ? 1 : 0;
                // Only dashes exactly on the middle of the road count, so dashes between other
                // lanes do not fail the two-way run.
                middle_dashes += part->name() == "Dash" && x == 0.0f ? 1 : 0;
            }
            EXPECT_EQ(centre_lines, two_way ? 2 : 0) << road->name();
            EXPECT_EQ(middle_dashes > 0, !two_way) << road->name();
        }
    }
}

class RunKeys : public RunScreens {
protected:
    // The key is down for one frame and up for the next. Without the frame after the release, a
    // second press of the same key could look like one long press.
    void press(engine::Key key) {
        platform->input().press(key);
        frames(1);
        platform->input().release(key);
        frames(1);
    }
    bool paused() { return run().PausePanel->active_self(); }
    bool offer() { return field<bool>(run(), "offerOpen"); }
    // Sets the state a crash leaves behind instead of crashing, then waits out the 3 s before the
    // offer. The run must be in a mode that has an offer.
    void open_the_offer() {
        run().PlayerLives = 1;
        run().LevelFailed = 1;
        seconds(3.1);
        ASSERT_TRUE(offer());
    }
};

TEST_F(RunKeys, PPausesAndResumesAndReturnResumesToo) {
    // A new run for each of the two keys that resume, since either one alone has to do it.
    for (const engine::Key resume : {engine::Key::P, engine::Key::Return}) {
        start({{"mode", "one-way"}});
        frames(2);
        press(engine::Key::Return);
        EXPECT_FALSE(paused()) << "Return means nothing while driving";
        press(engine::Key::P);
        EXPECT_TRUE(paused());
        EXPECT_FALSE(car().active_self());
        seconds(0.5); // the panel's transition done
        press(resume);
        EXPECT_FALSE(paused());
        EXPECT_TRUE(car().active_self());
    }
}

TEST_F(RunKeys, OnTheOfferReturnWatchesTheVideo) {
    start({{"mode", "free-ride"}, {"timer", "0"}});
    frames(1);
    deliver_ads(); // a video loaded
    open_the_offer();
    press(engine::Key::Return);
    EXPECT_TRUE(field<bool>(run(), "IsWatchingVideo"));
    // Exactly one: the key is seen on more than one frame, but must start the video only once.
    EXPECT_EQ(platform->ads().show_calls(), 1);
}

TEST_F(RunKeys, OnTheResultsReturnRestartsAndClosesTheNoVideoNotice) {
    start({{"mode", "one-way"}});
    frames(2);
    run().PlayerLives = 0;
    run().GameOver();
    seconds(0.5);
    // Puts the notice over the results, so that Return has two things it could act on. The top one
    // goes first, and only a second press restarts.
    game::RankPromotion::RP->Toggle_ADNotAvailable(true);
    seconds(0.5);
    press(engine::Key::Return);
    EXPECT_FALSE(game::RankPromotion::RP->AdNot_Panel->active_self()) << "the notice on top first";
    EXPECT_TRUE(run().IsGameOver);
    seconds(0.5);
    // Kept as a value, because the restart replaces the object run() refers to. A different id
    // afterwards proves that a new run was built and the old one not just reset.
    const auto before = run().game_object().id();
    press(engine::Key::Return);
    // Must hold before run() is used again, as the restart sets up a new manager.
    ASSERT_TRUE(game::GameManager::GM);
    EXPECT_NE(run().game_object().id(), before) << "a new run";
    EXPECT_FALSE(run().IsGameOver);
}

// The hint has three states, and the sensor comes first. With it the player tilts; without it the
// arrow keys or the mouse stand in; with neither, the steering buttons appear. Each change must
// show after one frame, so the state cannot be settled once at the start of the run.
TEST_F(RunScreens, TheTiltHintSaysHowToSteerOnThisDevice) {
    start({{"mode", "one-way"}, {"control", "tilt"}});
    frames(2);
    auto& tilt_controls = *run().ControlPanels[1];
    ASSERT_TRUE(tilt_controls.active_in_hierarchy());
    auto* hint =
        engine::ScreenLoader::find_path(tilt_controls, "Tilt Hint")->get_component<engine::Text>();
    EXPECT_EQ(hint->text, "Arrow keys or mouse to steer") << "a computer without a sensor";
    platform->input().set_tilt_sensor(true);
    frames(1);
    EXPECT_EQ(hint->text, "Tilt to steer");

    // A phone without its sensor: said so, and its steering buttons shown
    // until a reading comes.
    auto& steering_buttons = *run().ControlPanels[0];
    EXPECT_FALSE(steering_buttons.active_in_hierarchy());
    platform->input().set_tilt_sensor(false);
    // Takes away the keys and mouse as well, which leaves no way to steer but the buttons.
    platform->input().set_tilt_stand_in(false);
    frames(1);
    EXPECT_EQ(hint->text, "No motion sensor: steer with the buttons");
    EXPECT_TRUE(steering_buttons.active_in_hierarchy());
    const auto* left = engine::ScreenLoader::find_path(steering_buttons, "Left");
    // Screen y grows upwards here: the lower edge of the hint has to lie above the upper edge of
    // the button, so the two cannot overlap.
    EXPECT_GT(hint->game_object().get_component<engine::RectTransform>()->screen_rect().min.y,
              left->get_component<engine::RectTransform>()->screen_rect().max.y)
        << "the hint stands over the buttons";
    // A sensor that comes back hides the buttons again.
    platform->input().set_tilt_sensor(true);
    frames(1);
    EXPECT_FALSE(steering_buttons.active_in_hierarchy());
}

TEST_F(RunKeys, TheOfferCountsDownItsFourSeconds) {
    start({{"mode", "time-attack"}, {"timer", "1"}});
    frames(2);
    // 200 frames are over 3 s, enough for a clock of 1 s.
    for (int i = 0; i < 200 && !offer(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(offer());
    // Asks for the run at each call, so it reads the new run after the second start below.
    auto countdown = [&] { return run().ReviveCountdownText->text; };
    struct Moment {
        int frames_later; // at 60 frames a second of real time
        const char* shown;
    };
    // Each count starts from the moment before, so the checks fall on frames 0, 59, 60, 120, 210
    // and 239. The text is the time left, rounded up: 59 frames leave 3.02 s and read 4, 60 leave
    // 3 s and read 3, and 239 leave 0.02 s and still read 1.
    for (const Moment m : {Moment{0, "4"}, Moment{59, "4"}, Moment{1, "3"}, Moment{60, "2"},
                           Moment{90, "1"}, Moment{29, "1"}}) {
        frames(m.frames_later);
        EXPECT_EQ(countdown(), m.shown) << m.frames_later;
    }
    // Frame 240 is 4 s, and the offer lapses without ever showing a 0.
    frames(1);
    EXPECT_FALSE(offer()) << "lapsed at 4 s";
    EXPECT_EQ(countdown(), "");

    // The first run's offer is gone, so the video needs a new run.
    start({{"mode", "time-attack"}, {"timer", "1"}});
    frames(1);
    deliver_ads(); // a video loaded
    for (int i = 0; i < 200 && !offer(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(offer());
    run().WatchVideoToRevive();
    frames(1);
    EXPECT_EQ(countdown(), "") << "no count while the video plays: the offer waits for it";
}
