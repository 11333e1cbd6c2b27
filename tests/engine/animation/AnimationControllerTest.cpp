/*
 * Checks how an AnimationController moves between named states and counts their time, using states
 * without tracks. The fixture gives the tests a controller with a looping first state, a one-shot
 * that stops at its end and a one-shot that goes on to the loop. The tests call play, step the
 * world by a quarter second and read back the state name, the time and whether it is playing or
 * finished.
 */
#include "engine/animation/AnimationController.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using engine::AnimationController;

namespace {

// A quarter second is exact in binary, and the state lengths of 0.5 and 1.0 s are whole numbers of
// steps, so ends fall exactly on a step.
constexpr double frame = 0.25;

class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        anim.add_state("Idle", 1.0f, true);
        anim.add_state("CarReset", 1.0f);
        anim.add_state("PopUp", 0.5f, false, "Idle");
    }

    // The world must be declared before the controller reference, whose initializer creates the
    // object in it.
    engine::World world;
    AnimationController& anim = world.create_object("car").add_component<AnimationController>();
};

} // namespace

TEST_F(Controller, StartsInTheFirstStateAndLoopsIt) {
    world.step(frame);
    EXPECT_EQ(anim.current_state(), "Idle");
    for (int i = 0; i < 5; ++i) {
        world.step(frame);
    }
    EXPECT_TRUE(anim.is_playing());
    // Six steps make 1.5 s, which wraps in the 1.0 s loop to 0.5.
    EXPECT_NEAR(anim.normalized_time(), 0.5f, 1e-4f);
}

TEST_F(Controller, AOneShotStateEndsOrGoesOn) {
    world.step(frame);
    anim.play("CarReset");
    for (int i = 0; i < 3; ++i) {
        world.step(frame);
    }
    EXPECT_TRUE(anim.is_playing());
    world.step(frame);
    // A one-shot without a following state stays current after its end, held at normalized time 1,
    // so finished is what tells the end and not the state name.
    EXPECT_TRUE(anim.is_in_state("CarReset"));
    EXPECT_TRUE(anim.finished());
    EXPECT_FALSE(anim.is_playing());
    EXPECT_FLOAT_EQ(anim.normalized_time(), 1.0f);

    // Playing a finished state starts it over.
    anim.play("CarReset");
    EXPECT_TRUE(anim.is_playing());
    EXPECT_FLOAT_EQ(anim.state_time(), 0.0f);

    anim.play("PopUp");
    for (int i = 0; i < 3; ++i) {
        world.step(frame);
    }
    EXPECT_EQ(anim.current_state(), "Idle");
    // PopUp ends at 0.5 s, after two steps, and goes on to Idle. The third step is Idle's first
    // 0.25 s.
    EXPECT_NEAR(anim.state_time(), 0.25f, 1e-4f);
}

TEST_F(Controller, PlayingTheRunningStateAgainCarriesOn) {
    anim.play("CarReset");
    world.step(frame);
    world.step(frame);
    anim.play("CarReset"); // traffic asks every frame while off the road
    // Two steps of progress survive the second call. A restart would read 0 here, and a caller
    // asking on each frame would never see the state end.
    EXPECT_NEAR(anim.state_time(), 0.5f, 1e-4f);
}

TEST_F(Controller, ADisabledControllerHoldsItsStateUntilEnabled) {
    anim.set_enabled(false);
    anim.play("CarReset");
    world.step(frame);
    world.step(frame);
    EXPECT_TRUE(anim.is_in_state("CarReset"));
    EXPECT_FALSE(anim.is_playing());
    // The play call is remembered while the controller is off, but the two steps do not count and
    // are not caught up later: one step after enabling, the time is 0.25 and not 0.75.
    EXPECT_FLOAT_EQ(anim.state_time(), 0.0f);
    anim.set_enabled(true);
    world.step(frame);
    EXPECT_TRUE(anim.is_playing());
    EXPECT_NEAR(anim.state_time(), 0.25f, 1e-4f);
}

TEST_F(Controller, UnknownStatesAreIgnored) {
    engine::Log::instance().set_echo(false);
    anim.play("CarReset");
    anim.play("NoSuchState");
    // An unknown name must neither stop the running state nor send the controller back to its
    // first one.
    EXPECT_EQ(anim.current_state(), "CarReset");
}

TEST_F(Controller, GameTimeStandsStillAtTimeScaleZeroUnlessTheStateUsesRealTime) {
    anim.play("CarReset");
    world.set_time_scale(0);
    world.step(frame);
    EXPECT_FLOAT_EQ(anim.state_time(), 0.0f);
    // The flag is read as the state runs, so it takes effect in the middle of a state that was
    // started on game time.
    anim.unscaled_time = true;
    world.step(frame);
    EXPECT_NEAR(anim.state_time(), 0.25f, 1e-4f);
}
