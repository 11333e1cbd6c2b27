/*
 * Tests a single recorder's snapshots and playback, mostly without the controller's keys. Ticks in
 * RECORD fill it; then a test sets the shared mode and the cursor by hand and calls Play, which
 * works out the new cursor, applies that snapshot and sets the time scale. No tick runs between
 * such a call and its checks, so each one sees exactly one step. The last two tests cover how
 * recorders that miss ticks stay aligned.
 */
#include "ReplayFixture.hpp"

using game::ReplayRecord;
using testing_support::ReplayFixture;

namespace {

class ReplayRecordTest : public ReplayFixture {};

TEST_F(ReplayRecordTest, AControllerPutsTheReplayIntoRecordWhenItIsCreated) {
    // The mode is static and outlives a test, so it is first set to something else; a leftover
    // RECORD would make the check pass by itself.
    game::Game::Game_Mode(Mode::PAUSE);
    controller();
    EXPECT_EQ(mode(), Mode::RECORD);
}

TEST_F(ReplayRecordTest, KeepsTheNewestSnapshotsUpToTheCapOldestFirst) {
    auto& record = recorded("Car");
    controller(100);
    ticks(150);
    ASSERT_EQ(record.Lenght(), 100);
    // Of 150 ticks the first 50 are dropped, so index 0 holds tick 51 and index 99 holds tick 150.
    EXPECT_EQ(held_x(record, 0), 51.0f);
    EXPECT_EQ(held_x(record, 99), 150.0f);
    for (int i = 1; i < 100; ++i) {
        ASSERT_EQ(held_x(record, i), held_x(record, i - 1) + 1) << "in order at " << i;
    }
    EXPECT_EQ(record.GetFrame(), -1) << "recording leaves the cursor alone";
}

TEST_F(ReplayRecordTest, RecordsEveryParameterButTriggersAndPutsThemBack) {
    auto& record = recorded("Car", true);
    controller();
    auto& machine = *record.game_object().get_component<engine::AnimationController>();
    // Records the declared defaults at index 0. The changes made after it land in index 1, which
    // gives two snapshots that differ in every recorded parameter.
    ticks(1);
    machine.set_bool("Braking", true);
    machine.set_float("Lean", 0.25f);
    machine.set_integer("Gear", 4);
    machine.set_trigger("Honk");
    ticks(1);

    const auto& records = record.held(1).Animation_Records();
    // The records follow the order of declaration with the trigger left out, so Lean moves up to
    // index 1 and Gear to index 2.
    ASSERT_EQ(records.size(), 3u) << "bool, float and integer; the trigger is skipped";
    EXPECT_EQ(records[0].Name(), "Braking");
    EXPECT_EQ(records[0].Type(), engine::ParameterType::Bool);
    EXPECT_TRUE(records[0].Bool_());
    EXPECT_EQ(records[1].Name(), "Lean");
    EXPECT_EQ(records[1].Float_(), 0.25f);
    EXPECT_EQ(records[1].Int_(), 0) << "only its own value is set";
    EXPECT_EQ(records[2].Name(), "Gear");
    EXPECT_EQ(records[2].Int_(), 4);

    game::Game::Game_Mode(Mode::PLAY);
    // Play steps before it shows, so -1 leads to index 0 and the defaults come back.
    record.SetFrame(-1);
    record.Play();
    EXPECT_FALSE(machine.get_bool("Braking"));
    EXPECT_EQ(machine.get_float("Lean"), 0.0f);
    EXPECT_EQ(machine.get_integer("Gear"), 1);
    EXPECT_EQ(x_of(record), 1.0f);
}

TEST_F(ReplayRecordTest, PausedBeforePlaybackBeganShowsTheNewestSnapshot) {
    auto& record = recorded("Car");
    controller();
    ticks(5);
    // Moves the object away from every recorded pose, so x = 5 afterwards can only come from a
    // snapshot.
    record.game_object().set_position({-3, 0, 0});
    game::Game::Game_Mode(Mode::PAUSE);
    // A cursor of -1 means playback has not begun. In PAUSE there is no step to index 0; the
    // newest, index 4, is taken instead.
    record.SetFrame(-1);
    record.Play();
    EXPECT_EQ(record.GetFrame(), 4);
    EXPECT_EQ(x_of(record), 5.0f);
    EXPECT_EQ(time_scale(), 0.0f);
}

TEST_F(ReplayRecordTest, RunningPastTheNewestPausesOnItAndTheNextCallShowsItAgain) {
    auto& record = recorded("Car");
    controller();
    ticks(5);
    record.game_object().set_position({-3, 0, 0});
    game::Game::Game_Mode(Mode::PLAY);
    // Index 4 is the newest of five, so the step would reach 5. Play keeps the cursor at 4, logs
    // the end and pauses; the second call then runs in PAUSE and shows index 4 without stepping.
    record.SetFrame(4);
    record.Play();
    EXPECT_EQ(mode(), Mode::PAUSE);
    EXPECT_EQ(record.GetFrame(), 4);
    EXPECT_TRUE(logged("REplay bitti"));
    EXPECT_EQ(x_of(record), 5.0f) << "running out leaves it on the newest";

    record.Play();
    EXPECT_EQ(record.GetFrame(), 4);
    EXPECT_EQ(x_of(record), 5.0f);
}

TEST_F(ReplayRecordTest, PlayWithNothingHeldEndsThePlayback) {
    auto& record = recorded("Car");
    controller();
    ticks(1); // starts it; this tick's snapshot is dropped below
    game::Game::Game_Mode(Mode::PLAY);
    // Made while the mode is PLAY, so its first tick starts it without adding a snapshot.
    auto& empty = recorded("Empty");
    ticks(1); // starts the second one while nothing records
    empty.Play();
    EXPECT_EQ(empty.Lenght(), 0);
    EXPECT_EQ(mode(), Mode::PAUSE);
    EXPECT_TRUE(logged("REplay bitti"));
    EXPECT_EQ(record.Lenght(), 1);
}

TEST_F(ReplayRecordTest, EachCallSetsTheTimeScaleFromTheMode) {
    auto& record = recorded("Car");
    controller();
    ticks(10);
    struct Case {
        Mode mode;
        float scale;
    };
    // PAUSE appears twice so that it is reached after PLAY and after Slider, both of which set the
    // scale to 1.
    for (const Case& c : {Case{Mode::PLAY, 1.0f}, Case{Mode::PAUSE, 0.0f}, Case{Mode::Slider, 1.0f},
                          Case{Mode::PAUSE, 0.0f}}) {
        game::Game::Game_Mode(c.mode);
        record.SetFrame(3);
        // 0.5 is none of the expected values, so Play has to write the scale in every case. The
        // cursor is also reset each time, since all modes here but PAUSE move it from 3 to 4.
        world().set_time_scale(0.5f);
        record.Play();
        EXPECT_EQ(time_scale(), c.scale) << game::mode_name(c.mode);
        EXPECT_EQ(record.GetFrame(), c.mode == Mode::PAUSE ? 3 : 4);
    }
}

// A cap below 1 holds nothing, and a cursor set below the oldest shows the
// oldest: neither may reach outside the snapshots.
TEST_F(ReplayRecordTest, NoCapAndACursorBelowTheOldestStayInsideTheSnapshots) {
    auto& none = recorded("None");
    controller(0);
    ticks(3);
    EXPECT_EQ(none.Lenght(), 0);

    // The cap has to be raised before the next recorder starts, because it is taken at the start.
    player->max_lenght = 10;
    auto& record = recorded("Car");
    ticks(4);
    game::Game::Game_Mode(Mode::PLAY);
    // A plain step from -7 would give -6; the cursor has to land on 0 instead.
    record.SetFrame(-7);
    record.Play();
    EXPECT_EQ(record.GetFrame(), 0);
    EXPECT_EQ(x_of(record), held_x(record, 0));
}

// The same index means the same moment on every recorder of a controller:
// one that starts late stands at its first pose for the ticks before it,
// one whose object was switched off holds its last pose for those ticks.
TEST_F(ReplayRecordTest, RecordersThatStartLateOrMissTicksStayOnTheCommonTimeline) {
    auto& early = recorded("Early");
    auto& paused = recorded("Paused");
    controller(100);
    ticks(10);
    // Its first tick is 11, so indices 0 to 9 are filled with that pose and index 10 is its own
    // first snapshot.
    auto& late = recorded("Late");
    // Off for ticks 11 to 15, which are indices 10 to 14. They repeat x = 10, and index 15 is tick
    // 16 again.
    paused.game_object().set_active(false);
    ticks(5);
    paused.game_object().set_active(true);
    ticks(5);

    ASSERT_EQ(early.Lenght(), 20);
    EXPECT_EQ(late.Lenght(), 20);
    EXPECT_EQ(paused.Lenght(), 20);
    EXPECT_EQ(held_x(late, 0), 11.0f) << "its first pose stands for the ticks before it";
    EXPECT_EQ(held_x(late, 10), 11.0f);
    EXPECT_EQ(held_x(late, 19), 20.0f);
    EXPECT_EQ(held_x(paused, 12), 10.0f) << "its last pose holds while it was off";
    EXPECT_EQ(held_x(paused, 15), 16.0f);
    for (int i : {0, 9, 15, 19}) {
        EXPECT_EQ(held_x(early, i), static_cast<float>(i + 1));
    }
}

// Past the cap every recorder holds the same ticks, oldest first: one made
// late and one switched off twice, once for longer than the cap holds.
TEST_F(ReplayRecordTest, PastTheCapEveryRecorderHoldsTheSameTicks) {
    auto& early = recorded("Early");
    auto& paused = recorded("Paused");
    controller(8);
    ticks(10);
    auto& late = recorded("Late");
    paused.game_object().set_active(false);
    // Twelve ticks off with a cap of 8 would push out every snapshot of its own, so the last pose
    // has to be carried along to fill the gap.
    ticks(12);
    paused.game_object().set_active(true);
    ticks(3);
    paused.game_object().set_active(false);
    ticks(2);
    paused.game_object().set_active(true);
    ticks(1);

    const float off = 10.0f; // its pose when first switched off
    // 28 ticks run in all, so the cap leaves 21 to 28. The object is off up to 22, on for 23 to
    // 25, off for 26 and 27, where 25 repeats, and on again for 28.
    const float expected_paused[] = {off, off, 23, 24, 25, 25, 25, 28};
    for (const auto* record : {&early, &late, &paused}) {
        // Stops here on a wrong length, since the loop below reads all eight indices.
        ASSERT_EQ(record->Lenght(), 8) << record->game_object().name();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(held_x(early, i), static_cast<float>(21 + i)) << i;
        EXPECT_EQ(held_x(late, i), held_x(early, i)) << i;
        EXPECT_EQ(held_x(paused, i), expected_paused[i]) << i;
    }
}

} // namespace
