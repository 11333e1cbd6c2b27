/*
 * Drives the replay controller through keys and direct calls, and reads the result from the
 * recorders' cursors, the mode, the slider and the time scale. Recorded objects stand at x = tick
 * number, so without dropped snapshots index i shows x = i + 1. Most tests record some ticks, open
 * the replay, then count ticks: the first one shows index 0 and each later one steps by one.
 * Opening and closing are the same toggle, reached by Escape or replayEvent.
 */
#include "ReplayFixture.hpp"

#include <vector>

using engine::Key;
using game::ReplayRecord;
using testing_support::ReplayFixture;

namespace {

class ReplayPlayerTest : public ReplayFixture {
protected:
    bool open() const { return player->cnvs->active_self(); }

    // Needs controller to have run, since it adds to the controller's list. Only the first camera
    // starts enabled, and a second call would append to the list, not replace it.
    std::vector<engine::Camera*> cameras(int count) {
        std::vector<engine::Camera*> made;
        for (int i = 0; i < count; ++i) {
            auto& camera = world()
                               .create_object("Replay Camera " + std::to_string(i))
                               .add_component<engine::Camera>();
            camera.set_enabled(i == 0);
            player->kameralar.push_back(engine::handle_of(camera));
            made.push_back(&camera);
        }
        return made;
    }
};

TEST_F(ReplayPlayerTest, EscapeOpensOnTheOldestThenClosesOnTheNewestAndRecordingGoesOn) {
    auto& record = recorded("Car");
    controller(100);
    auto& run_screen = world().create_object("Run Canvas").add_component<engine::Canvas>();
    // The controller switches off the canvas component itself, which is why the checks read
    // enabled and not the object's active state.
    player->hidden_while_open.push_back(engine::handle_of(run_screen));
    ticks(10);

    // This is tick 11. The mode passes through REPLAY to PLAY within it, and the cursor already
    // stands on the oldest snapshot, x = 1.
    tap(Key::Escape);
    EXPECT_TRUE(open());
    EXPECT_FALSE(run_screen.enabled()) << "the run's panels step aside";
    EXPECT_EQ(mode(), Mode::PLAY) << "REPLAY lasts one tick";
    EXPECT_EQ(record.GetFrame(), 0);
    EXPECT_EQ(x_of(record), 1.0f);

    tap(Key::Escape);
    EXPECT_FALSE(open());
    EXPECT_TRUE(run_screen.enabled());
    EXPECT_EQ(mode(), Mode::RECORD) << "Exit lasts one tick";
    // The car's recorder runs before the controller, so it also took the
    // snapshot of the tick that opened the replay.
    EXPECT_EQ(record.Lenght(), 11);
    EXPECT_EQ(x_of(record), 11.0f) << "back at the newest";
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_TRUE(logged("exit btn"));

    // No time passed while the replay was open.
    ticks(1);
    // Index 11 holds tick 12 with no gap, so the tick spent closing was neither recorded nor
    // counted.
    EXPECT_EQ(record.Lenght(), 12);
    EXPECT_EQ(held_x(record, 11), 12.0f);
}

TEST_F(ReplayPlayerTest, ZoomStepsBeforeTestingSoItEndsUpToOneStepPastTheLimits) {
    controller();
    auto& lens = *cameras(1).front();
    struct Case {
        float from;
        int presses;
        bool in;
        std::vector<float> seen;
    };
    // A press moves the view by 5. From 12 the first press gives 7 and the second changes nothing;
    // from 88 it gives 93 and stays. From 60 it walks down to 10 and the eleventh press has no
    // effect.
    const Case cases[] = {
        {60, 11, true, {55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 10}},
        {12, 2, true, {7, 7}},
        {88, 2, false, {93, 93}},
    };
    for (const auto& c : cases) {
        // The cases share one lens, so each sets its own start.
        lens.field_of_view = c.from;
        for (int i = 0; i < c.presses; ++i) {
            tap(c.in ? Key::Z : Key::X);
            EXPECT_EQ(lens.field_of_view, c.seen[static_cast<std::size_t>(i)])
                << "from " << c.from << ", press " << i + 1;
        }
    }
}

TEST_F(ReplayPlayerTest, VSwitchesToTheNextCameraAndOnlyThatOne) {
    controller();
    const auto lenses = cameras(3);
    // Camera 0 is active at the start, so four presses give 1, 2, back to 0 and then 1 again,
    // which covers the wrap at the end of the list.
    for (int expected : {1, 2, 0, 1}) {
        tap(Key::V);
        EXPECT_EQ(player->active_camera(), expected);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lenses[static_cast<std::size_t>(i)]->enabled(), i == expected);
        }
    }
}

TEST_F(ReplayPlayerTest, HeldKeysTurnOneStepATickWithTheRemainderOfTheDividend) {
    controller();
    auto& lens = *cameras(1).front();
    auto angles = [&lens] { return lens.game_object().local_euler_angles(); };
    // The key stays down over several ticks, and each tick turns by 2 degrees: one tick gives -2,
    // three give -6, read back as 354.
    platform->input().press(Key::R);
    ticks(1);
    EXPECT_NEAR(angles().y, 358.0f, 1e-3f) << "0 - 2 is -2, which reads back as 358";
    ticks(2);
    EXPECT_NEAR(angles().y, 354.0f, 1e-3f);
    // R has to be let go before T is held, as both turn about y. Q turns about x, so it can run in
    // the same ticks: 3 steps of 2 give 6.
    platform->input().release(Key::R);
    platform->input().press(Key::Q);
    platform->input().press(Key::T);
    ticks(3);
    EXPECT_NEAR(angles().x, 6.0f, 1e-3f);
    EXPECT_NEAR(angles().y, 0.0f, 1e-3f) << "(358 + 2) % 360 after three steps right";
    EXPECT_NEAR(angles().z, 0.0f, 1e-3f);
}

TEST_F(ReplayPlayerTest, AHeldSliderPutsEveryCursorOnItsValueRoundedHalfToEven) {
    auto& record = recorded("Car");
    controller();
    ticks(10);
    player->replayEvent();
    ticks(1);
    // The pause comes before the slider is grabbed, so the cursor stays on the chosen snapshot and
    // does not step past it in the same tick.
    player->Pause();
    player->Click_Slider();
    struct Case {
        float value;
        int cursor;
    };
    // Both halves are needed: 2.5 goes down to 2 and 3.5 goes up to 4, which rounding always up or
    // always down would not give. The values stay below index 9, the newest of ten snapshots, so
    // playback does not run out.
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{6.49f, 6}, Case{6.51f, 7}}) {
        player->slider->set_value(c.value);
        ticks(1);
        EXPECT_EQ(record.GetFrame(), c.cursor) << c.value;
        EXPECT_EQ(x_of(record), held_x(record, c.cursor)) << "paused: the slider's own snapshot";
    }
    player->Slider_Break();
    EXPECT_EQ(mode(), Mode::PLAY);
    ticks(1);
    EXPECT_EQ(record.GetFrame(), 8) << "played on from where it was let go";
    EXPECT_EQ(player->slider->value(), 7.0f) << "the slider shows the cursor before the step";
}

TEST_F(ReplayPlayerTest, PlaybackPausesOnTheNewestAndPlayStopsThereAgainAtOnce) {
    auto& record = recorded("Car");
    controller();
    ticks(5);
    player->replayEvent();
    // Five snapshots take five ticks to show, indices 0 to 4, and the mode is still PLAY on the
    // last. Only the sixth tick finds nothing further and pauses.
    ticks(5);
    EXPECT_EQ(record.GetFrame(), 4);
    EXPECT_EQ(mode(), Mode::PLAY);
    ticks(1);
    EXPECT_EQ(mode(), Mode::PAUSE);
    EXPECT_EQ(x_of(record), 5.0f);
    EXPECT_EQ(count_logged("REplay bitti"), 1);
    ticks(3);
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_EQ(record.GetFrame(), 4);

    // Play restores the time scale at once, but the cursor is still on the newest, so the next
    // tick runs out again and logs a second time. The three paused ticks before it logged nothing.
    player->Play();
    EXPECT_EQ(time_scale(), 1.0f);
    ticks(1);
    EXPECT_EQ(mode(), Mode::PAUSE);
    EXPECT_EQ(record.GetFrame(), 4);
    EXPECT_EQ(x_of(record), 5.0f);
    EXPECT_EQ(count_logged("REplay bitti"), 2);
}

TEST_F(ReplayPlayerTest, TheSliderFollowsTheLastRegisteredRecorder) {
    auto& longer = recorded("Longer");
    controller(5);
    // Lets the first recorder start with a cap of 5. It keeps that cap when the controller's value
    // drops to 3, which only the later recorder picks up.
    ticks(1);
    player->max_lenght = 3;
    auto& shorter = recorded("Shorter");
    ticks(9);
    ASSERT_EQ(longer.Lenght(), 5);
    ASSERT_EQ(shorter.Lenght(), 3);

    player->replayEvent();
    ticks(1);
    // The maximum is the recorder's length, 3, and not its last index, 2.
    EXPECT_EQ(player->slider->max_value(), 3.0f);
    EXPECT_EQ(player->slider->value(), 0.0f);
    ticks(3);
    EXPECT_EQ(mode(), Mode::PAUSE) << "the shorter one ran past its newest first";
    // Four ticks took the longer one through 0, 1, 2 and 3; in that fourth tick the shorter one,
    // whose last index is 2, ran out and paused both.
    EXPECT_EQ(longer.GetFrame(), 3);
}

// Watching holds the run and gives it back as it was: opened while the
// revive offer stops time, the replay closes onto a stopped clock again.
TEST_F(ReplayPlayerTest, ClosingGivesBackTheTimeScaleAndTheRunMovesOnlyOutsideTheWatch) {
    auto& record = recorded("Car");
    controller(100);
    ticks(10);
    world().set_time_scale(0.0f);
    player->replayEvent();
    // The world is held as soon as the call returns, before any tick.
    EXPECT_TRUE(world().held());
    ticks(30);
    EXPECT_EQ(time_scale(), 0.0f) << "playback ran out and paused";
    player->replayEvent();
    ticks(1);
    EXPECT_EQ(time_scale(), 0.0f) << "the run's own scale, not the replay's";
    EXPECT_EQ(x_of(record), 10.0f) << "back where the watch found it";
    // Opened between ticks, the run goes on from the start of the next.
    world().set_time_scale(1.0f);
    // Over thirty ticks ran since x was 10, yet the run's next tick is 11.
    ticks(1);
    EXPECT_FALSE(world().held());
    EXPECT_EQ(x_of(record), 11.0f) << "no tick of the run went by while watched";
}

// A recorded object that leaves the run (a car passed, the traffic cleared
// at the end) leaves a stand-in with its snapshots: replays show it while it
// was there, nothing else does, and it goes once all it holds is later.
TEST_F(ReplayPlayerTest, ARecorderWhoseObjectGoesLeavesAStandInThatOnlyReplaysShow) {
    auto& kept = recorded("Kept");
    auto& gone = recorded("Gone");
    controller(10);
    ticks(6);
    // Destroyed after tick 6, so its own snapshots are indices 0 to 5.
    world().destroy(gone.game_object());
    ticks(1);
    const auto recorders = player->recorders();
    ASSERT_EQ(recorders.size(), 2u);
    EXPECT_EQ(recorders.front(), &kept);
    auto* stand_in = recorders.back();
    ASSERT_TRUE(stand_in->stand_in());
    EXPECT_EQ(stand_in->game_object().name(), "Gone");
    EXPECT_FALSE(stand_in->game_object().active_self());
    ticks(2);

    player->replayEvent();
    ticks(1);
    EXPECT_TRUE(stand_in->game_object().active_self()) << "shown while it was there";
    EXPECT_EQ(x_of(*stand_in), 1.0f);
    EXPECT_EQ(stand_in->Lenght(), kept.Lenght());
    ticks(7);
    // The cursor goes on to 7, past the last index at which the object existed, so it is hidden
    // without ending the playback.
    EXPECT_EQ(stand_in->GetFrame(), 7);
    EXPECT_FALSE(stand_in->game_object().active_self()) << "gone from the picture once it left";
    ticks(2);
    EXPECT_EQ(mode(), Mode::PAUSE);
    EXPECT_EQ(x_of(kept), 9.0f);

    player->replayEvent();
    ticks(1);
    EXPECT_FALSE(stand_in->game_object().active_self()) << "only replays show it";
    ticks(10);
    EXPECT_EQ(player->recorders().size(), 1u);
}

// An object that appears while the replay is open has nothing to show; it
// must not end the others' playback.
TEST_F(ReplayPlayerTest, ARecorderThatHoldsNothingIsSkipped) {
    auto& record = recorded("Car");
    controller();
    ticks(6);
    player->replayEvent();
    ticks(1);
    // The helper ties it to the controller at once, so it takes part in the three ticks that
    // follow with a length of 0.
    recorded("Spawned");
    ticks(3);
    EXPECT_EQ(mode(), Mode::PLAY);
    EXPECT_EQ(record.GetFrame(), 3);
    EXPECT_FALSE(logged("REplay bitti"));
}

TEST_F(ReplayPlayerTest, CamerasAndRecordersMayBeMissing) {
    controller();
    EXPECT_NO_FATAL_FAILURE(player->Camera_Change());
    player->Zoom();
    player->Camera_rot_up();
    tap(Key::Escape);
    // With no recorder there is none to run past its newest, so the mode stays PLAY until Escape
    // closes the replay.
    EXPECT_EQ(mode(), Mode::PLAY);
    tap(Key::Escape);
    EXPECT_EQ(mode(), Mode::RECORD);
}

} // namespace

namespace {

// A paused run has its car switched off: opening the replay then must still
// start the car at the same moment as everything else.
TEST_F(ReplayPlayerTest, ARecorderSwitchedOffUntilTheReplayOpensCatchesUpFirst) {
    // The car records ticks 1 to 10 and is then off for five, while the traffic goes on to 15.
    // Opening fills the car's indices 10 to 14 with x = 10; otherwise it would run out at index 9
    // and pause everything early.
    auto& car = recorded("Car");
    auto& traffic = recorded("Traffic");
    controller();
    ticks(10);
    car.game_object().set_active(false);
    ticks(5);
    player->replayEvent();
    ticks(1);
    EXPECT_EQ(car.Lenght(), traffic.Lenght());
    EXPECT_EQ(player->slider->max_value(), static_cast<float>(traffic.Lenght()));
    ticks(14);
    EXPECT_EQ(mode(), Mode::PLAY) << "the car has its last pose for the ticks it was off";
    EXPECT_EQ(held_x(car, 14), 10.0f);
    ticks(1);
    EXPECT_EQ(mode(), Mode::PAUSE);
}

} // namespace
