/*
 * Drives a world frame by frame and checks which component hooks run, in what order and with what
 * times. Recorders append "name:hook" entries to a journal and counters count their ticks. Calling
 * step runs one frame of the given length, while run_frame takes the length of a displayed frame,
 * runs the ticks of 1/60 s that it owes, possibly none, and then draws once. Time left over is
 * carried into later frames, so the number of frames already run matters to the expected values.
 */
#include "../support/TestComponents.hpp"
#include "engine/input/Input.hpp"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::World;
using testing_support::Counter;
using testing_support::Recorder;

namespace {

// One frame is shorter than the fixed step of 0.02 s, so some frames hold no fixed step.
constexpr double frame = 1.0 / 60.0;

// Returns the journal without one hook. It matches the hook name anywhere after a colon, so a name
// that begins another hook's name would drop both. The tests use it for the fixed entries, which
// depend on time carried over and not on what is being checked.
std::vector<std::string> without(const std::vector<std::string>& journal, const std::string& hook) {
    std::vector<std::string> kept;
    for (const auto& entry : journal) {
        if (entry.find(":" + hook) == std::string::npos) {
            kept.push_back(entry);
        }
    }
    return kept;
}

} // namespace

TEST(WorldFrame, HooksRunInFrameOrderAndSceneOrder) {
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    world.register_scene("S", [&](World& w) {
        w.create_object("a").add_component<Recorder>(&journal, "a");
        auto& b = w.create_object("b");
        b.add_component<Recorder>(&journal, "b1");
        b.add_component<Recorder>(&journal, "b2");
    });
    // Outside a frame the scene is built before this call returns, so the create entries are there
    // at once.
    world.open_scene("S");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "b1:create", "b2:create"}));
    journal.clear();

    // 0.03 s owes one fixed step of 0.02 s.
    world.step(0.03);
    // Each phase passes over all components before the next begins, so a late update can rely on
    // the updates of the whole scene.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a:start", "b1:start", "b2:start", "a:fixed", "b1:fixed",
                                        "b2:fixed", "a:update", "b1:update", "b2:update", "a:late",
                                        "b1:late", "b2:late", "a:gui", "b1:gui", "b2:gui"}));
}

TEST(WorldFrame, FixedStepsFollowScaledTime) {
    struct Case {
        float scale;
        int frames;
        int expected_steps;
    };
    // 60 frames of 1/60 s make one second, or 50 steps of 0.02 s; half speed gives 25, and 30
    // frames at double speed give 50 again. These totals lie right on a step boundary, where a
    // rounding loss would show as one step too few.
    for (const Case c :
         {Case{1.0f, 60, 50}, Case{0.5f, 60, 25}, Case{0.0f, 60, 0}, Case{2.0f, 30, 50}}) {
        std::vector<std::string> journal;
        World world;
        world.create_object("x").add_component<Recorder>(&journal, "x");
        world.set_time_scale(c.scale);
        for (int i = 0; i < c.frames; ++i) {
            world.step(frame);
        }
        const auto fixed = std::count(journal.begin(), journal.end(), "x:fixed");
        EXPECT_EQ(fixed, c.expected_steps) << "time scale " << c.scale;
    }
}

TEST(WorldFrame, FrameTimeIsScaledAndCappedButRealTimeIsNot) {
    std::vector<std::string> journal;
    World world;
    world.set_time_scale(0.5f);
    world.step(1.0); // a long hitch
    EXPECT_FLOAT_EQ(world.time().unscaled_delta_time, 1.0f);
    // The second is first cut to 1/3 s and then halved, giving 1/6 s. Scaling first would give 0.5
    // s and then 1/3 s after the cut.
    EXPECT_FLOAT_EQ(world.time().delta_time, static_cast<float>(0.5 / 3.0));
    EXPECT_DOUBLE_EQ(world.time().realtime_since_startup, 1.0);
    // A long hitch owes at most 16 fixed steps.
    world.create_object("x").add_component<Recorder>(&journal, "x");
    // A third of a second at 100 times speed is about 33 s, which would be over 1600 steps without
    // the limit. The recorder was added after the first hitch, so it counts only this frame.
    world.set_time_scale(100.0f);
    world.step(1.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "x:fixed"), 16);
}

TEST(WorldFrame, StartRunsOnceOnlyWhenEnabledOnAnActiveObject) {
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    auto& holder = world.create_object("holder");
    // Added to an active object, this component gets its create hook at once; disabling it
    // afterwards holds back only start and the hooks that follow.
    auto& late = holder.add_component<Recorder>(&journal, "late");
    late.set_enabled(false);
    auto& sleeper = world.create_object("sleeper");
    // The object sleeps before its component is added, so even the create hook waits until it is
    // woken.
    sleeper.set_active(false);
    sleeper.add_component<Recorder>(&journal, "sleeper");

    world.step(frame);
    world.step(frame);
    EXPECT_EQ(without(journal, "fixed"), (std::vector<std::string>{"late:create"}));

    journal.clear();
    late.set_enabled(true);
    sleeper.set_active(true);
    world.step(frame);
    // The sleeper's create comes ahead of both starts, and from there the two follow scene order.
    // Three frames reach 0.05 s, so a fixed step falls in this one and is filtered out.
    EXPECT_EQ(without(journal, "fixed"),
              (std::vector<std::string>{"sleeper:create", "late:start", "sleeper:start",
                                        "late:update", "sleeper:update", "late:late",
                                        "sleeper:late", "late:gui", "sleeper:gui"}));

    journal.clear();
    late.set_enabled(false);
    late.set_enabled(true);
    world.step(frame);
    // Switching a started component off and on again must not start it a second time.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late:start"), 0);
}

TEST(WorldFrame, InactiveParentsAndDisabledComponentsGetNoTicks) {
    World world;
    auto& parent = world.create_object("parent");
    auto& child = world.create_object("child", &parent);
    auto& counter = child.add_component<Counter>();
    counter.running = true;
    world.step(frame);
    EXPECT_EQ(counter.ticks, 1);

    parent.set_active(false);
    // The child's own flag stays set when its parent is switched off; only the state that takes in
    // its parents changes, and that one decides about ticks.
    EXPECT_TRUE(child.active_self());
    EXPECT_FALSE(child.active_in_hierarchy());
    world.step(frame);
    EXPECT_EQ(counter.ticks, 1);

    parent.set_active(true);
    counter.set_enabled(false);
    world.step(frame);
    EXPECT_EQ(counter.ticks, 1);
    counter.set_enabled(true);
    world.step(frame);
    EXPECT_EQ(counter.ticks, 2);
}

TEST(WorldFrame, ComponentAddedDuringAFrameStartsBeforeItsFirstTick) {
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    struct Spawner : engine::Component {
        ENGINE_COMPONENT(Spawner)
        std::vector<std::string>* journal = nullptr;
        bool done = false;
        void on_update() override {
            if (!done) {
                // Set before the object is made, so that later updates do not spawn another one.
                done = true;
                world().create_object("spawned").add_component<Recorder>(journal, "new");
            }
        }
    };
    world.create_object("spawner").add_component<Spawner>().journal = &journal;
    // Two frames leave it open whether the new component first ticks in the frame that made it or
    // in the next; only the order of its entries is checked.
    world.step(frame);
    world.step(frame);
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0], "new:create");
    const auto start = std::find(journal.begin(), journal.end(), "new:start");
    const auto update = std::find(journal.begin(), journal.end(), "new:update");
    ASSERT_NE(start, journal.end());
    EXPECT_LT(start, update);
}

TEST(WorldFrame, FramesOfExactlyOneStepRunOneStepEach) {
    std::vector<std::string> journal;
    World world;
    world.create_object("x").add_component<Recorder>(&journal, "x");
    for (int i = 0; i < 1000; ++i) {
        world.step(0.02);
    }
    // Each frame meets the step length exactly, so an error adding up over the thousand frames
    // would show as a missing or extra step.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "x:fixed"), 1000);
}

TEST(WorldFrame, ADisplayedFrameRunsTheTicksItOwesThenDrawsOnce) {
    struct Case {
        double frame_time;
        int ticks;
    };
    // 1/30 s: two ticks; 1/144 s: a frame with none, the next with one.
    for (const Case c : {Case{1.0 / 30, 2}, Case{1.0 / 144, 0}, Case{0.1, 6}}) {
        SCOPED_TRACE(c.frame_time);
        std::vector<std::string> journal; // outlives the world, which writes to it
        World world;
        world.create_object("a").add_component<Recorder>(&journal, "a");
        journal.clear();
        EXPECT_EQ(world.run_frame(c.frame_time), c.ticks);
        std::vector<std::string> expected;
        for (int i = 0; i < c.ticks; ++i) {
            if (i == 0) {
                expected.push_back("a:start");
            }
            expected.insert(expected.end(), {"a:update", "a:late"});
        }
        if (c.ticks > 0) {
            expected.push_back("a:gui"); // nothing draws before its first tick
        }
        // A frame of 0.1 s also holds fixed steps, which the expected list leaves out. For the
        // frame without ticks the list is empty: the recorder has not started, so not even its gui
        // hook runs.
        EXPECT_EQ(without(journal, "fixed"), expected);
        // The frame count goes up by ticks, not by displayed frames: six for the 0.1 s frame, none
        // for the one of 1/144 s.
        EXPECT_EQ(world.time().frame_count, static_cast<std::uint64_t>(c.ticks));
        EXPECT_EQ(world.time().displayed_frame_count, 1u);
        EXPECT_FLOAT_EQ(world.time().display_delta_time, static_cast<float>(c.frame_time));
        EXPECT_NEAR(world.time().time, c.ticks / 60.0, 1e-9) << "every tick is 1/60 s";
        // Real time moves with the ticks as well, so it is still 0 after a 1/144 s frame.
        EXPECT_NEAR(world.time().realtime_since_startup, c.ticks / 60.0, 1e-9);
        if (c.ticks > 0) {
            EXPECT_FLOAT_EQ(world.time().delta_time, 1.0f / 60.0f);
        }
    }
}

TEST(WorldFrame, ATickIsScaledAndAFrameWithoutTicksStillDraws) {
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    auto& counter = world.create_object("c").add_component<Counter>();
    counter.running = true;
    world.create_object("r").add_component<Recorder>(&journal, "r");
    world.set_time_scale(0.5f);
    // Exactly one tick, so nothing is carried over and the quarter ticks below add up from zero.
    world.run_frame(1.0 / 60);
    EXPECT_FLOAT_EQ(world.time().delta_time, 0.5f / 60.0f);
    EXPECT_FLOAT_EQ(world.time().unscaled_delta_time, 1.0f / 60.0f);
    journal.clear();

    // At 240 frames a second three in four frames hold no tick.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world.run_frame(1.0 / 240), 0);
    }
    // The component has started, so it draws in frames without a tick, but no update, late or
    // fixed hook runs in them.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:gui", "r:gui", "r:gui"}));
    EXPECT_EQ(counter.ticks, 1);
    // The fourth quarter completes a tick.
    EXPECT_EQ(world.run_frame(1.0 / 240), 1);
    EXPECT_EQ(counter.ticks, 2);
    // Two ticks at half speed: 2 * 0.5 / 60 = 1/60 s.
    EXPECT_DOUBLE_EQ(world.time().time, 1.0 / 60.0);
}

TEST(WorldFrame, KeysOfAFrameWithoutATickReachTheNextTick) {
    struct Watcher : engine::Component {
        ENGINE_COMPONENT(Watcher)
        int downs = 0;
        int ups = 0;
        void on_update() override {
            // The service is used without a check, so it has to be set before the first frame.
            const auto* input = world().service<engine::Input>();
            downs += input->get_key_down(engine::Key::Space) ? 1 : 0;
            ups += input->get_key_up(engine::Key::Space) ? 1 : 0;
        }
    };
    World world;
    auto input = std::make_shared<engine::Input>();
    // The same object is both the service the watcher looks up and a system of the world. With two
    // objects, the keys pressed below would reach only one of them.
    world.set_service<engine::Input>(input);
    world.add_system(input);
    auto& watcher = world.create_object("w").add_component<Watcher>();
    // Lets the watcher start and leaves no part of a tick behind, so the next 1/144 s, about 0.42
    // tick, runs none.
    world.run_frame(1.0 / 60);

    // A tap inside one 144 Hz frame that runs no tick.
    input->press(engine::Key::Space);
    input->release(engine::Key::Space);
    ASSERT_EQ(world.run_frame(1.0 / 144), 0);
    EXPECT_EQ(watcher.downs, 0);
    // The condition itself runs the frames. The sum goes from 0.42 to 0.83 and then to 1.25, so
    // the second call here runs the tick.
    while (world.run_frame(1.0 / 144) == 0) {
    }
    // Both edges of the tap must have been kept, although the key was up again before the tick.
    EXPECT_EQ(watcher.downs, 1);
    EXPECT_EQ(watcher.ups, 1);

    // A press before a frame of several ticks is news to the first of them only.
    input->press(engine::Key::Space);
    // The quarter tick left over plus 3 gives three ticks. If each of them saw the press as new,
    // the count would be 4 and not 2.
    ASSERT_EQ(world.run_frame(0.05), 3);
    EXPECT_EQ(watcher.downs, 2);
}

TEST(WorldFrame, TheDrawingPassRunsGuiThenEndOfFrameRoutinesThenItsDestroys) {
    struct Drawer : engine::Component {
        ENGINE_COMPONENT(Drawer)
        std::vector<std::string>* journal = nullptr;
        bool destroy_in_gui = false;
        void on_update() override { journal->push_back("update"); }
        void on_gui() override {
            journal->push_back("gui");
            if (destroy_in_gui) {
                // Asks for the object to go while its own hook is running. The removal waits, so
                // the rest of the drawing pass can still use the component.
                world().destroy(game_object());
            }
        }
        void on_destroy() override { journal->push_back("destroy"); }
        // The routine is suspended until the end of the frame, so its entry shows where in the
        // drawing pass such routines resume.
        engine::Routine after_drawing() {
            co_await engine::end_of_frame();
            journal->push_back("end of frame");
        }
    };
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    auto& drawer = world.create_object("d").add_component<Drawer>();
    drawer.journal = &journal;
    // Gets the start and one ordinary frame out of the way before the journal is cleared.
    world.run_frame(1.0 / 60);
    journal.clear();
    drawer.start_routine(drawer.after_drawing());
    drawer.destroy_in_gui = true;
    EXPECT_EQ(world.run_frame(1.0 / 30), 2);
    // Two ticks give two updates but a single drawing pass. The routine still resumes after its
    // object was marked for destruction, and the destroy hook comes last within the same frame.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"update", "update", "gui", "end of frame", "destroy"}));
    EXPECT_EQ(world.find("d"), nullptr);
}
