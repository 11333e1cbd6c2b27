/*
 * Checks how a PanelAnimator turns bool parameters into panels that fade in and out. The fixture
 * binds two panels under one canvas, the pause panel hidden and the gameplay panel shown, and
 * steps once so the animator has seen both. A write starts or reverses a transition, steps of 0.05
 * s carry it on, and the tests read the panel's active flag and its visibility from 0 to 1.
 */
#include "engine/animation/PanelAnimator.hpp"

#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::PanelAnimator;

namespace {

constexpr double frame = 0.05;

class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        // The panel is made inactive before it is bound and before the first step, so the animator
        // first sees it hidden.
        pause.set_active(false);
        // 0.2 s: four frames of 0.05 s.
        animator.bind_panel("PausePannel", pause, 0.2f);
        animator.bind_panel("GamePlayPannel", gameplay, 0.2f);
        world.step(frame);
    }

    engine::World world;
    GameObject& canvas = world.create_object("canvas");
    PanelAnimator& animator = canvas.add_component<PanelAnimator>();
    GameObject& pause = world.create_object("PausePanel", &canvas);
    GameObject& gameplay = world.create_object("RunningScreenGUI", &canvas);
};

} // namespace

TEST_F(Panels, ShowingActivatesAtOnceAndFadesInOverTheDuration) {
    // Nothing was declared by hand: binding a panel creates its bool parameter if the name is new.
    EXPECT_EQ(animator.parameters().size(), 2u);
    EXPECT_FLOAT_EQ(PanelAnimator::visibility_of(world, pause), 0.0f);

    animator.set_bool("PausePannel", true);
    EXPECT_TRUE(pause.active_self());
    // The panel is active at once but still at visibility 0, so it does not flash up in full
    // before the fade has begun.
    EXPECT_FLOAT_EQ(PanelAnimator::visibility_of(world, pause), 0.0f);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        world.step(frame);
        seen.push_back(PanelAnimator::visibility_of(world, pause));
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-4f);
    EXPECT_NEAR(seen[1], 0.5f, 1e-4f);
    EXPECT_NEAR(seen[2], 0.75f, 1e-4f);
    // Each step adds 0.05 / 0.2 = 0.25, so the fourth reaches 1, and the fifth shows that it stays
    // there.
    EXPECT_FLOAT_EQ(seen[3], 1.0f);
    EXPECT_FLOAT_EQ(seen[4], 1.0f);
    EXPECT_FALSE(animator.transitioning());
}

TEST_F(Panels, HidingDeactivatesOnlyAtTheEndAndRunsAtTimeScaleZero) {
    world.set_time_scale(0); // the revive offer holds the game still
    animator.set_bool("GamePlayPannel", false);
    EXPECT_TRUE(gameplay.active_self());
    for (int i = 0; i < 3; ++i) {
        world.step(frame);
        // The panel must stay active while it fades, or the fade would never be seen. After three
        // steps it is at 1 - 0.75 = 0.25, and the fourth switches it off.
        EXPECT_TRUE(gameplay.active_self()) << i;
    }
    EXPECT_NEAR(PanelAnimator::visibility_of(world, gameplay), 0.25f, 1e-4f);
    world.step(frame);
    EXPECT_FALSE(gameplay.active_self());
    EXPECT_FALSE(animator.transitioning());
}

TEST_F(Panels, ShowingAgainMidHideTurnsBackFromWhereItIs) {
    animator.set_bool("GamePlayPannel", false);
    world.step(frame);
    world.step(frame); // half hidden
    animator.set_bool("GamePlayPannel", true);
    world.step(frame);
    // Two steps down from 1 leave 0.5, and one step up gives 0.75. Starting the show over from 0
    // would give 0.25 and a visible jump.
    EXPECT_NEAR(PanelAnimator::visibility_of(world, gameplay), 0.75f, 1e-4f);
    world.step(frame);
    world.step(frame);
    EXPECT_TRUE(gameplay.active_self());
    EXPECT_FLOAT_EQ(PanelAnimator::visibility_of(world, gameplay), 1.0f);
}

TEST_F(Panels, AWriteBringsThePanelToTheValueWhateverTheGameDidToIt) {
    // Shown directly while the parameter stayed false: a false still hides it.
    pause.set_active(true);
    EXPECT_FALSE(animator.get_bool("PausePannel"));
    // The parameter is false already, so the write changes no value. It still has to be acted on,
    // because it is compared with the panel's state and not with the old value.
    animator.set_bool("PausePannel", false);
    for (int i = 0; i < 4; ++i) {
        world.step(frame);
    }
    EXPECT_FALSE(pause.active_self());

    // Hidden directly in the middle of showing: the transition gives up.
    animator.set_bool("PausePannel", true);
    world.step(frame);
    pause.set_active(false);
    world.step(frame);
    EXPECT_FALSE(animator.transitioning());
    // The direct switch wins: the running transition does not turn the panel back on, although the
    // last write was true.
    EXPECT_FALSE(pause.active_self());
}

TEST_F(Panels, APanelTheGameSwitchesOnAsItWritesTrueStillGrowsIn) {
    // No step lies between the switch and the write, so the animator last saw the panel hidden and
    // lets it fade in from 0, although it is already active.
    pause.set_active(true);
    animator.set_bool("PausePannel", true);
    EXPECT_TRUE(animator.transitioning());
    world.step(frame);
    EXPECT_NEAR(PanelAnimator::visibility_of(world, pause), 0.25f, 1e-4f);

    // Shown a frame before the write, it was on screen already: no transition.
    animator.set_bool("PausePannel", false);
    // Eight steps are twice the full duration, so the panel is surely hidden before the second
    // half begins.
    for (int i = 0; i < 8; ++i) {
        world.step(frame);
    }
    pause.set_active(true);
    // This step is the whole difference from the first half: the animator now sees the panel on,
    // and the write finds nothing to do.
    world.step(frame);
    animator.set_bool("PausePannel", true);
    EXPECT_FALSE(animator.transitioning());
    EXPECT_FLOAT_EQ(PanelAnimator::visibility_of(world, pause), 1.0f);
}

TEST_F(Panels, ADisabledAnimatorSwitchesPanelsAtOnce) {
    animator.set_enabled(false);
    animator.set_bool("PausePannel", true);
    animator.set_bool("GamePlayPannel", false);
    // No step is taken here. A disabled animator could not finish a fade, so the write itself has
    // to bring the panels to their final state.
    EXPECT_TRUE(pause.active_self());
    EXPECT_FALSE(gameplay.active_self());
    EXPECT_FALSE(animator.transitioning());
}

TEST_F(Panels, AParameterOfAnotherTypeCannotBeBound) {
    animator.declare_float("Alpha");
    auto& other = world.create_object("other", &canvas);
    animator.bind_panel("Alpha", other);
    // The name exists as a float, so the panel is left without a binding and the parameter is not
    // turned into a bool.
    EXPECT_EQ(animator.binding_of(other), nullptr);
}
