/*
 * Checks that holding a world and releasing it leaves no trace in what its objects see. Two
 * journal-writing objects stand around a watcher that keeps running during a hold, and one world
 * that is held is compared line by line with one that never was. The hold and the release are each
 * made both from inside a tick and between frames. A last test changes the time scale during a
 * hold.
 */
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::World;

namespace {

constexpr double frame = 1.0 / 60.0;

// Writes down every hook it gets with the game clock, so two runs that
// differ only by a hold write the same journal.
class Diary : public engine::Component {
    ENGINE_COMPONENT(Diary)
public:
    // Belongs to HeldWorld. It is set straight after add_component, and note() uses it without a
    // check.
    std::vector<std::string>* journal = nullptr;

    void on_start() override {
        // Two more sources of lines next to the update hooks: a repeating call in game time and a
        // routine that waits in real time. A hold has to stop both, since no line may be written
        // during it.
        invoke_repeating("Tick", 0.05, 0.05);
        start_routine(real_time_beats());
    }
    void on_fixed_update() override { note("fixed"); }
    void on_update() override { note("update"); }
    void on_late_update() override { note("late"); }
    void Tick() { note("invoke"); }

    // invoke_repeating names its method by a string, so Tick has to be registered under that name.
    static void describe(engine::TypeBuilder<Diary>& type) { type.method("Tick", &Diary::Tick); }

private:
    engine::Routine real_time_beats() {
        for (;;) {
            co_await engine::wait_real_seconds(0.1);
            note("real");
        }
    }
    // Times are written as hexadecimal floats, which are exact: a difference in the last bit of
    // the clock gives a different line.
    void note(const char* hook) {
        journal->push_back(fmt::format("{} {} t={:a} dt={:a} n={}", game_object().name(), hook,
                                       time().time, time().delta_time, time().frame_count));
    }
};

// Holds the world at one of its ticks and releases it at a later one.
class Watcher : public engine::Component {
    ENGINE_COMPONENT(Watcher)
public:
    // ticks is counted up before it is compared, so it is at least 1 and -1 means not at all.
    int hold_at = -1;
    int release_at = -1;
    int ticks = 0;

    void on_update() override {
        ++ticks;
        if (ticks == hold_at) {
            world().hold();
        }
        if (ticks == release_at) {
            world().release_hold();
        }
    }
};

// The journal is declared before the world and so outlives it, as the components in the world
// point at it. The scene's function holds this, so the struct must stay where it was built.
struct HeldWorld {
    std::vector<std::string> journal;
    World world;
    Watcher* watcher = nullptr;

    HeldWorld() {
        world.register_scene("S", [this](World& w) {
            w.create_object("before").add_component<Diary>().journal = &journal;
            auto& watching = w.create_object("watcher");
            // Without this the watcher would stop with the rest and could not release the hold
            // from a tick. It is created between the two diaries so that a hold can come with one
            // on each side of it.
            watching.set_runs_while_held(true);
            watcher = &watching.add_component<Watcher>();
            w.create_object("after").add_component<Diary>().journal = &journal;
        });
        world.open_scene("S");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.run_frame(frame);
        }
    }
};

struct HoldCase {
    const char* name;
    bool hold_between_frames;
    bool release_between_frames;
};

class WorldHold : public ::testing::TestWithParam<HoldCase> {};

// The held world runs 20 + 1 + 39 + 1 + 70 = 131 frames. At most 41 of them are held, which leaves
// the 90 of the plain run or a little more.
TEST_P(WorldHold, TheHeldRunGoesOnAsIfTheHeldTicksHadNotBeen) {
    const HoldCase& hold = GetParam();
    HeldWorld plain;
    plain.frames(90);

    HeldWorld held;
    held.frames(20);
    if (hold.hold_between_frames) {
        held.world.hold();
    } else {
        held.watcher->hold_at = 21;
    }
    held.frames(1);
    const std::size_t at_hold = held.journal.size();
    const int watched = held.watcher->ticks;
    held.frames(39);
    const std::size_t during = held.journal.size() - at_hold;
    if (hold.release_between_frames) {
        held.frames(1);
        held.world.release_hold();
    } else {
        // The watcher has ticked 60 times here, so it releases at tick 61, in the very next frame.
        // That is also the 21 + 40 expected below.
        held.watcher->release_at = held.watcher->ticks + 1;
        held.frames(1);
    }
    EXPECT_EQ(held.watcher->ticks, watched + 40) << "the watcher ticked all along";
    held.frames(70);

    EXPECT_FALSE(held.world.held());
    EXPECT_EQ(during, 0u) << held.journal.back();
    // The held run wrote its journal one tick of the hold later at most: it
    // only has to be the same journal, cut where the plain run ended.
    ASSERT_GE(held.journal.size(), plain.journal.size());
    held.journal.resize(plain.journal.size());
    // This form of std::mismatch reads as many lines from the second journal as the first has, so
    // the length check above must come first.
    const auto differs =
        std::mismatch(plain.journal.begin(), plain.journal.end(), held.journal.begin());
    EXPECT_EQ(differs.first, plain.journal.end())
        << "first differs: " << *differs.first << " / " << *differs.second;
}

INSTANTIATE_TEST_SUITE_P(HeldAndReleased, WorldHold,
                         ::testing::Values(HoldCase{"InATickAndInATick", false, false},
                                           HoldCase{"BetweenFramesAndBetweenFrames", true, true},
                                           HoldCase{"BetweenFramesAndInATick", true, false},
                                           HoldCase{"InATickAndBetweenFrames", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Scale 0 is set and taken back during the hold, so neither may stick: time stands at 5 frames
// through three held ones, then the first frame after the release brings it to 6.
TEST(WorldHoldScale, AReleaseGoesOnAtTheScaleSetMeanwhile) {
    HeldWorld run;
    run.frames(5);
    run.world.hold();
    run.world.set_time_scale(0.0f);
    run.frames(3);
    EXPECT_EQ(run.world.time().time, 5 * frame) << "no game time passes while held";
    run.world.set_time_scale(1.0f);
    run.world.release_hold();
    run.frames(1);
    EXPECT_FALSE(run.world.held());
    EXPECT_DOUBLE_EQ(run.world.time().time, 6 * frame);
}

} // namespace
