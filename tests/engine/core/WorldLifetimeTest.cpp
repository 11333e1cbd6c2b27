/*
 * These tests build small worlds, advance them in fixed 1/60 s steps and check when objects,
 * routines, named calls and scenes begin and end. Work asked of the world, such as a destroy or a
 * scene load, takes effect only as a step finishes, so checks come both before and after step().
 * The tests of templates and finding mostly check the object tree directly, without stepping.
 * Components record what happened to them in counters or string lists, and handles show whether an
 * object still exists.
 */
#include "../support/TestComponents.hpp"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Handle;
using engine::World;
using testing_support::Counter;
using testing_support::Recorder;

namespace {
constexpr double frame = 1.0 / 60.0;
}

TEST(WorldLifetime, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    auto& parent = world.create_object("parent");
    auto& child = world.create_object("child", &parent);
    child.add_component<Recorder>(&journal, "child");
    auto& counter = parent.add_component<Counter>();
    Handle<GameObject> parent_handle = parent.handle();
    Handle<GameObject> child_handle = child.handle();
    Handle<Counter> counter_handle = engine::handle_of(counter);

    // Destroys its victim from inside an update, the place where removing it at once would pull
    // objects from under the running frame.
    struct Destroyer : engine::Component {
        ENGINE_COMPONENT(Destroyer)
        Handle<GameObject> victim;
        bool saw_victim_after_destroy = false;
        void on_update() override {
            if (auto* v = victim.get()) {
                world().destroy(*v);
                // The handle is read straight after the destroy call, so true here shows that the
                // victim outlives the update that destroyed it.
                saw_victim_after_destroy = static_cast<bool>(victim);
            }
        }
    };
    auto& destroyer = world.create_object("destroyer").add_component<Destroyer>();
    destroyer.victim = parent_handle;

    world.step(frame);
    EXPECT_TRUE(destroyer.saw_victim_after_destroy);
    EXPECT_FALSE(parent_handle);
    EXPECT_FALSE(child_handle);
    EXPECT_FALSE(counter_handle);
    EXPECT_EQ(parent_handle.get(), nullptr);
    // Only the child carries a Recorder, so this entry shows that destroying the parent reached
    // down to it.
    EXPECT_EQ(journal.back(), "child:destroy");
    // Three objects were created; the parent took its child along, which leaves the destroyer.
    EXPECT_EQ(world.objects().size(), 1u);
}

TEST(WorldLifetime, DelayedDestroyWaitsForGameTime) {
    World world;
    auto& doomed = world.create_object("doomed");
    auto handle = doomed.handle();
    world.destroy(doomed, 0.5);
    // 29 frames come to about 0.483 s, just short of the 0.5 s delay. The 30th lands on 0.5 s give
    // or take rounding, so two more steps are run before the handle has to be empty.
    for (int i = 0; i < 29; ++i) {
        world.step(frame);
    }
    EXPECT_TRUE(handle);
    world.step(frame);
    world.step(frame);
    EXPECT_FALSE(handle);
}

namespace {

// Logs a line after each of three different waits. The first wait comes from the field, which must
// be set before the routine starts, because run() goes straight through to it.
struct Waiter : engine::Component {
    ENGINE_COMPONENT(Waiter)
    std::vector<std::string> seen;
    engine::Wait wait;

    engine::Routine run() {
        seen.push_back("begin");
        co_await wait;
        seen.push_back("after wait");
        co_await engine::next_frame();
        seen.push_back("next frame");
        co_await engine::end_of_frame();
        seen.push_back("end of frame");
    }
};

} // namespace

TEST(WorldRoutines, RoutineRunsToItsFirstWaitAtOnceAndResumesLater) {
    World world;
    auto& waiter = world.create_object("w").add_component<Waiter>();
    waiter.wait = engine::wait_seconds(0.1);
    waiter.start_routine(waiter.run());
    EXPECT_EQ(waiter.seen, (std::vector<std::string>{"begin"}));
    for (int i = 0; i < 5; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(waiter.seen.size(), 1u) << "0.083 s is not yet 0.1 s";
    // The sixth frame brings game time to 0.1 s and the wait ends. The routine then stops at
    // next_frame(), so "after wait" is still the last entry.
    world.step(frame);
    EXPECT_EQ(waiter.seen.back(), "after wait");
    world.step(frame);
    // The next-frame wait resumes in the routine phase and the end-of-frame
    // wait later in the same frame.
    EXPECT_EQ(waiter.seen.back(), "end of frame");
}

TEST(WorldRoutines, GameTimeWaitsStandStillAtTimeScaleZeroButRealTimeWaitsRun) {
    World world;
    auto& game = world.create_object("game").add_component<Waiter>();
    auto& real = world.create_object("real").add_component<Waiter>();
    game.wait = engine::wait_seconds(0.5);
    real.wait = engine::wait_real_seconds(0.5);
    game.start_routine(game.run());
    real.start_routine(real.run());
    world.set_time_scale(0);
    // Forty frames are about 0.667 s, enough for a 0.5 s wait. At time scale zero only the
    // real-time wait sees them pass.
    for (int i = 0; i < 40; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(game.seen.size(), 1u);
    // A lower bound, because the real routine goes on through its later waits in the frames that
    // are left.
    EXPECT_GE(real.seen.size(), 2u);
    world.set_time_scale(1);
    for (int i = 0; i < 40; ++i) {
        world.step(frame);
    }
    EXPECT_GE(game.seen.size(), 2u);
}

TEST(WorldRoutines, RoutinesEndWithTheirObjectsDestructionOrDeactivation) {
    // Each way of stopping the routine gets its own world, with a second waiter running the same
    // routine as a control.
    for (const bool destroy : {true, false}) {
        World world;
        auto& object = world.create_object("w");
        auto& waiter = object.add_component<Waiter>();
        waiter.wait = engine::next_frame();
        waiter.start_routine(waiter.run());
        auto& other = world.create_object("other").add_component<Waiter>();
        other.wait = engine::next_frame();
        other.start_routine(other.run());
        if (destroy) {
            // The waiter goes with its object when this step ends, so this branch does not touch
            // it again.
            world.destroy(object);
            world.step(frame);
        } else {
            // One frame inactive and one active again: if the routine were only paused, its
            // next-frame wait would have ended by now and added a second entry.
            object.set_active(false);
            world.step(frame);
            object.set_active(true);
            world.step(frame);
            EXPECT_EQ(waiter.seen.size(), 1u) << "a deactivated object's routine stays stopped";
        }
        // The control routine needs two frames, one for its first wait and one for the other two.
        // The destroy branch has run only one so far, so this step supplies the second.
        world.step(frame);
        EXPECT_EQ(other.seen.back(), "end of frame") << "other routines are not affected";
    }
}

TEST(WorldInvoke, DelayedAndRepeatingCallsByName) {
    World world;
    auto& counter = world.create_object("c").add_component<Counter>();
    counter.invoke_repeating("Tick", 0, 0.2);
    counter.invoke("AddTicks", 0.5); // a method that wants an argument is refused
    // A direct call by name without an argument fails too, and it reports this by returning false.
    EXPECT_FALSE(counter.call("AddTicks"));
    for (int i = 0; i < 60; ++i) {
        world.step(frame);
    }
    // Calls at 0, 0.2, ..., 1.0 s.
    EXPECT_EQ(counter.calls, 6);
    EXPECT_TRUE(counter.is_invoking("Tick"));

    world.set_time_scale(0);
    for (int i = 0; i < 60; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(counter.calls, 6) << "repeating calls stand still with time";

    world.set_time_scale(1);
    counter.game_object().set_active(false);
    // Game time stood at 1.0 s during the pause. These 12 frames take it to 1.2 s, when the
    // seventh call is due.
    for (int i = 0; i < 12; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(counter.calls, 7) << "calls go on while the object is inactive";
    counter.cancel_invoke("Tick");
    EXPECT_FALSE(counter.is_invoking("Tick"));
    // Half a second would hold two more calls at an interval of 0.2 s, so an unchanged count shows
    // that the cancel worked.
    for (int i = 0; i < 30; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(counter.calls, 7);
}

TEST(WorldInvoke, ACallThatSchedulesManyMoreLeavesTheRunningListSound) {
    // The first two calls (a repeating one, then a one-off) each schedule
    // enough others to move the list they run from, which AddressSanitizer
    // catches if the loop reads its entry afterwards.
    struct Breeder : engine::Component {
        ENGINE_COMPONENT(Breeder)
        int calls = 0;
        void Breed() {
            // Limits the growth: the first call adds 64, the second, itself one of those, adds 64
            // more, and the other calls only count.
            if (++calls <= 2) {
                for (int i = 0; i < 64; ++i) {
                    invoke("Breed", 0.1);
                }
            }
        }
        // Registers the method under the name that invoke and invoke_repeating are given; without
        // it the calls would be unknown.
        static void describe(engine::TypeBuilder<Breeder>& type) {
            type.method("Breed", &Breeder::Breed);
        }
    };
    World world;
    auto& breeder = world.create_object("b").add_component<Breeder>();
    // The 10 s interval keeps the repeating call from coming round again in the 21 frames of this
    // test, about 0.35 s, so it adds just one to the total.
    breeder.invoke_repeating("Breed", 0, 10);
    world.step(frame);
    EXPECT_EQ(breeder.calls, 1);
    // About 0.333 s covers both batches: the first comes due 0.1 s after the opening call, the
    // second 0.1 s after that.
    for (int i = 0; i < 20; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(breeder.calls, 1 + 64 + 64) << "each scheduled call ran once";
}

TEST(WorldInvoke, UnknownMethodIsLoggedAndNotScheduled) {
    World world;
    auto& counter = world.create_object("c").add_component<Counter>();
    counter.invoke("NoSuchThing", 0);
    EXPECT_FALSE(counter.is_invoking("NoSuchThing"));
}

TEST(WorldScenes, LoadKeepsOnlyKeptAliveObjectsAndReloadStartsFresh) {
    World world;
    int builds = 0;
    // Runs once for the opening and once for the reload, which is how builds reaches 2. It holds
    // builds by reference, so the variable must live as long as scenes may be built.
    world.register_scene("Run", [&](World& w) {
        ++builds;
        auto& counter = w.create_object("counter").add_component<Counter>();
        counter.running = true;
    });
    world.register_scene("Menu", [](World& w) { w.create_object("menu"); });
    world.open_scene("Run");
    auto& keeper = world.create_object("keeper");
    world.create_object("keeper child", &keeper);
    // Only the parent is marked, yet its child is also found after the change of scene.
    world.keep_alive(keeper);
    for (int i = 0; i < 10; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(world.find_component<Counter>()->ticks, 10);

    world.reload_scene();
    EXPECT_NE(world.find_component<Counter>(), nullptr) << "a load waits for the end of a frame";
    world.step(frame);
    EXPECT_EQ(builds, 2);
    // The new scene is built after the frame's updates, so its counter has not ticked yet.
    EXPECT_EQ(world.find_component<Counter>()->ticks, 0) << "the new run starts from scratch";

    world.load_scene("Menu");
    world.step(frame);
    EXPECT_EQ(world.active_scene(), "Menu");
    EXPECT_EQ(world.find_component<Counter>(), nullptr);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_NE(world.find("keeper child"), nullptr);
    EXPECT_NE(world.find("menu"), nullptr);
    EXPECT_FALSE(world.load_scene("Nowhere"));
}

TEST(WorldTemplates, TemplateBuildsFreshTreesAtTheGivenPose) {
    std::vector<std::string> journal; // outlives the world, which writes to it
    World world;
    // The template holds a function, not an object: it runs anew on each instantiate call and
    // fills in the root it is handed.
    engine::Template car{"car", [&journal](GameObject& root) {
                             root.set_tag("Traffic");
                             root.add_component<Recorder>(&journal, "car");
                             auto& light = root.world().create_object("light", &root);
                             light.set_local_position({0, 1, -2});
                         }};
    auto& parent = world.create_object("traffic");
    // Moves the parent off the origin so that world and local positions differ. The pose given to
    // instantiate is a world pose: x 0 under a parent at x 10 becomes local x -10.
    parent.set_position({10, 0, 0});
    auto& first = world.instantiate(car, {0, 0, 280}, glm::quat(1, 0, 0, 0), &parent);
    auto& second = world.instantiate(car, {5, 0, 300}, glm::quat(1, 0, 0, 0), &parent);
    EXPECT_EQ(journal, (std::vector<std::string>{"car:create", "car:create"}));
    EXPECT_EQ(first.parent(), &parent);
    EXPECT_EQ(world.find_all_with_tag("Traffic").size(), 2u);
    EXPECT_FLOAT_EQ(first.position().z, 280.0f);
    EXPECT_FLOAT_EQ(first.local_position().x, -10.0f);
    // The light sits 2 behind its root on z, so 300 - 2 = 298.
    EXPECT_FLOAT_EQ(second.find_child("light")->position().z, 298.0f);
}

TEST(WorldTemplates, CopyOfALiveObjectCarriesItsStateAndInnerReferences) {
    World world;
    auto& outside = world.create_object("outside");
    auto& original = world.create_object("popup");
    auto& inner = world.create_object("inner", &original);
    auto& counter = original.add_component<Counter>();
    counter.label = "+100";
    counter.ticks = 7;
    // One reference points inside the tree being copied and the other, below, points outside it.
    // The copy must redirect the first to its own inner object and keep the second as it is.
    counter.target = inner.handle();
    auto& pointing_out = inner.add_component<Counter>();
    pointing_out.target = outside.handle();
    world.step(frame);

    auto& copy = world.instantiate(original, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    auto* copied = copy.get_component<Counter>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &counter);
    EXPECT_EQ(copied->label, "+100");
    EXPECT_EQ(copied->ticks, 7);
    EXPECT_EQ(copied->target.get(), copy.find_child("inner"));
    EXPECT_EQ(copy.find_child("inner")->get_component<Counter>()->target.get(), &outside);
    EXPECT_EQ(counter.target.get(), &inner) << "the original is untouched";
    EXPECT_FLOAT_EQ(copy.position().y, 2.0f);
}

TEST(WorldTemplates, ACopyPlacedUnderItsOriginalCopiesTheOriginalOnly) {
    World world;
    auto& popup = world.create_object("popup");
    world.create_object("text", &popup);
    // The new parent is also the object being copied. If the copy were attached before the
    // children were walked, it would turn up among its own children; instead it holds just the
    // text, while the popup holds the text and the copy.
    auto& copy = world.instantiate(popup, &popup);
    EXPECT_EQ(copy.parent(), &popup);
    EXPECT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(popup.children().size(), 2u);
}

TEST(WorldFinding, ComponentsOnChildrenAndAncestors) {
    World world;
    auto& car = world.create_object("car");
    auto& body = world.create_object("body", &car);
    auto& camera = world.create_object("hood camera", &body);
    camera.add_component<Counter>().label = "camera";
    car.add_component<Recorder>();
    EXPECT_EQ(car.get_component_in_children<Counter>()->label, "camera");
    // The search upwards passes over the body, which has no Recorder, and finds the one on the
    // car.
    EXPECT_NE(camera.get_component_in_parent<Recorder>(), nullptr);
    EXPECT_EQ(body.get_component<Counter>(), nullptr);
    camera.set_active(false);
    // Inactive objects are left out unless the argument, true in the next check, asks for them.
    EXPECT_EQ(car.get_component_in_children<Counter>(), nullptr);
    EXPECT_NE(car.get_component_in_children<Counter>(true), nullptr);
}
