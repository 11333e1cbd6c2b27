/*
 * Plays animation clips on small scenes and checks what their tracks write into game objects,
 * renderers and text. Apart from the first test, which samples tracks directly, the tests build a
 * World, put an AnimationController on an object and add states whose tracks name their targets by
 * child path from that object. Stepping the world moves the state time on and applies the tracks,
 * so a test sets the scene, plays a state or lets the first one start, steps a counted number of
 * frames and reads the targets.
 */
#include "engine/animation/AnimationController.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <gtest/gtest.h>

using engine::AnimationClip;
using engine::AnimationController;
using engine::AnimationState;
using engine::AnimationTrack;
using engine::Easing;
using engine::GameObject;
using engine::Keyframe;
using engine::MeshRenderer;
using engine::TrackMode;
using engine::TrackProperty;
namespace axis = engine::axis;

namespace {

// One step is a tenth of a second, so step counts read as tenths: six steps put a state at 0.6 s.
// Sums of 0.1 are not exact in binary, so values read part way through a clip are compared with a
// tolerance.
constexpr double frame = 0.1;

// The renderer sits on a new child object, and the name given here becomes the last part of the
// path by which a track reaches it.
MeshRenderer& lamp(engine::World& world, GameObject& parent, const char* name) {
    return world.create_object(name, &parent).add_component<MeshRenderer>();
}

void steps(engine::World& world, int count) {
    for (int i = 0; i < count; ++i) {
        world.step(frame);
    }
}

} // namespace

TEST(AnimationTrack, KeysInterpolateByTheirEasing) {
    struct Case {
        Easing easing;
        float at;
        float expected;
    };
    // Sorted, the keys are 10 at 0 s, 20 at 1 s and 0 at 2 s. Outside that span the nearest key
    // holds, so -1 gives 10 and 9 gives 0. Linear at 1.75 is 20 - 0.75 * 20 = 5. Step keeps the
    // earlier key until the next one's exact time. Smooth at 0.25 weighs 3 * 0.0625 - 2 * 0.015625
    // = 0.15625, hence 11.5625.
    const Case cases[] = {
        {Easing::Linear, -1.0f, 10.0f}, {Easing::Linear, 0.5f, 15.0f},
        {Easing::Linear, 1.5f, 10.0f},  {Easing::Linear, 1.75f, 5.0f},
        {Easing::Linear, 9.0f, 0.0f},   {Easing::Step, 0.99f, 10.0f},
        {Easing::Step, 1.0f, 20.0f},    {Easing::Smooth, 0.25f, 11.5625f},
    };
    for (const auto& c : cases) {
        // Keys given out of order are sorted.
        auto track =
            AnimationTrack::keyed(
                "", TrackProperty::Alpha,
                {{2.0f, glm::vec4(0.0f)}, {0.0f, glm::vec4(10.0f)}, {1.0f, glm::vec4(20.0f)}})
                .eased(c.easing);
        EXPECT_NEAR(track.sample(c.at).x, c.expected, 1e-4f)
            << "easing " << static_cast<int>(c.easing) << " at " << c.at;
    }
    EXPECT_EQ(AnimationTrack().sample(0.5f), glm::vec4(0.0f)) << "a track without keys";
}

TEST(AnimationClip, ABlinkIsOnForItsDutyOfEachPeriodAndRestsShown) {
    engine::World world;
    auto& car = world.create_object("car");
    auto& body = world.create_object("Body", &car);
    auto& roof = lamp(world, body, "Roof");
    // This renderer is two levels below the blink's target, under an object that has no renderer
    // of its own, so the blink has to reach the whole subtree and not just direct children.
    auto& wheel = lamp(world, world.create_object("Wheels", &body), "Wheel");
    auto& anim = car.add_component<AnimationController>();
    // The controller starts in the first state added, so a state without tracks goes first and
    // nothing blinks until play is called.
    anim.add_state("Idle", 0.0f);
    // Two blinks a second for one second: shown 0..0.25, hidden 0.25..0.5, ...
    anim.add_state({"CarReset", 1.0f, false, "", {AnimationTrack::blink("Body", 2.0f)}});
    world.step(frame);

    anim.play("CarReset");
    struct Seen {
        int steps;
        bool shown;
    };
    // Times 0.1, 0.3, 0.6, 0.8; then the state ends at 1.0 and rests shown.
    for (const auto& [count, shown] :
         {Seen{1, true}, Seen{2, false}, Seen{3, true}, Seen{2, false}, Seen{3, true}}) {
        // The counts add up to 1, 3, 6, 8 and 11 steps. The last check therefore falls one step
        // after the 1.0 s end, when the state has finished.
        steps(world, count);
        EXPECT_EQ(roof.enabled(), shown) << "at " << anim.state_time();
        EXPECT_EQ(wheel.enabled(), shown) << "a part deep below the target blinks too";
    }
    EXPECT_TRUE(anim.finished());
    // Once the last frame is shown the clip leaves the parts to the game.
    roof.set_enabled(false);
    // One more step after the end would switch the roof back on if the finished clip were still
    // being applied.
    world.step(frame);
    EXPECT_FALSE(roof.enabled());
    EXPECT_TRUE(body.active_self()) << "a blink hides the drawn parts, never the object";
}

TEST(AnimationClip, SwitchingTheControllerOffOrLeavingTheStateShowsWhatABlinkHid) {
    engine::World world;
    auto& car = world.create_object("car");
    auto& left = lamp(world, car, "Left");
    auto& anim = car.add_component<AnimationController>();
    anim.add_state({"Off",
                    1.0f,
                    true,
                    "",
                    {AnimationTrack::constant("Left", TrackProperty::Visible, glm::vec4(0.0f))}});
    anim.add_state({"Blink", 1.0f, true, "", {AnimationTrack::blink("Left", 1.0f)}});
    anim.add_state("Still", 1.0f, true);
    world.step(frame);
    // The first step alone both enters the first state and applies its constant track.
    EXPECT_FALSE(left.enabled());

    anim.play("Blink");
    steps(world, 6); // 0.6 s: in the dark half
    ASSERT_FALSE(left.enabled());
    // Disabling has to undo the blink at once, since a controller that is off would leave the part
    // dark for as long as it stays off. No step is taken before the check.
    anim.set_enabled(false);
    EXPECT_TRUE(left.enabled());

    anim.set_enabled(true);
    // State time goes on from 0.6 to 0.7 s, still in the hidden half of a one second period. A
    // restart would land at 0.1 s and show the part.
    world.step(frame);
    EXPECT_FALSE(left.enabled()) << "back on, the blink carries on where it was";
    // Still has no tracks that could show the part again, so leaving the blinking state must do
    // it, inside play itself and before any step.
    anim.play("Still");
    EXPECT_TRUE(left.enabled());
}

TEST(AnimationClip, APopUpRisesFromWhereItWasPutAndFades) {
    engine::World world;
    auto& popup = world.create_object("PopUp");
    auto& rect = popup.add_component<engine::RectTransform>();
    auto& label = world.create_object("Label", &popup).add_component<engine::Text>("+300");
    label.color = {0.0f, 1.0f, 0.0f, 0.8f};
    auto& anim = popup.add_component<AnimationController>();
    anim.add_state("Idle", 0.0f);
    // Offset tracks work from the value the target already has: position keys are added to it and
    // alpha keys multiply it. The same clip can thus rise from any place and fade a label that was
    // translucent to begin with.
    anim.add_state(
        {"PopUp",
         1.0f,
         false,
         "",
         {AnimationTrack::keyed("", TrackProperty::Position,
                                {{0.0f, glm::vec4(0.0f)}, {1.0f, glm::vec4(0, 80, 0, 0)}},
                                TrackMode::Offset),
          AnimationTrack::keyed(
              "Label", TrackProperty::Alpha,
              {{0.0f, glm::vec4(1.0f)}, {0.5f, glm::vec4(1.0f)}, {1.0f, glm::vec4(0.0f)}},
              TrackMode::Offset)}});
    world.step(frame);
    // The position is set after the controller has already run a step, so the clip must take its
    // starting point when PopUp plays and not when the state was added.
    rect.anchored_position = {100.0f, 200.0f};
    EXPECT_EQ(rect.anchored_position, glm::vec2(100.0f, 200.0f)) << "the idle state moves nothing";

    anim.play("PopUp");
    struct Seen {
        int steps;
        float y;
        float alpha;
    };
    // Steps add up to 3, 5, 8 and 11. At 0.8 s the rise is 0.8 * 80 = 64, giving 200 + 64 = 264,
    // while the alpha key value is 0.4 and 0.8 * 0.4 = 0.32. The eleventh step is past the end and
    // shows the last keys: 280 and 0.
    for (const auto& [count, y, alpha] : {Seen{3, 224.0f, 0.8f}, Seen{2, 240.0f, 0.8f},
                                          Seen{3, 264.0f, 0.32f}, Seen{3, 280.0f, 0.0f}}) {
        steps(world, count);
        EXPECT_NEAR(rect.anchored_position.x, 100.0f, 1e-3f);
        EXPECT_NEAR(rect.anchored_position.y, y, 1e-3f) << "at " << anim.state_time();
        EXPECT_NEAR(label.color.a, alpha, 1e-4f) << "at " << anim.state_time();
    }
    EXPECT_EQ(glm::vec3(label.color), glm::vec3(0.0f, 1.0f, 0.0f)) << "fading keeps the colour";
}

TEST(AnimationClip, ACopyMovesItselfAndNeverTheOriginal) {
    engine::World world;
    auto& parent = world.create_object("Parent");
    auto& popup = world.create_object("PopUp");
    popup.set_local_position({5.0f, 0.0f, 0.0f});
    auto& mesh = popup.add_component<MeshRenderer>();
    auto& anim = popup.add_component<AnimationController>();
    anim.add_state("Idle", 0.0f);
    // Position is an offset from the object's own place, while alpha has no offset mode and is
    // written as the key value itself.
    anim.add_state(
        {"PopUp",
         1.0f,
         false,
         "",
         {AnimationTrack::keyed("", TrackProperty::Position,
                                {{0.0f, glm::vec4(0.0f)}, {1.0f, glm::vec4(0, 10, 0, 0)}},
                                TrackMode::Offset),
          AnimationTrack::keyed("", TrackProperty::Alpha,
                                {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(0.0f)}})}});
    anim.play("PopUp");
    steps(world, 5); // the original has shown half of its clip
    ASSERT_NEAR(popup.local_position().y, 5.0f, 1e-3f);

    // The copy is made in the middle of the clip, when the original is already displaced and half
    // faded. This is where a copy could wrongly keep the original's targets or starting point.
    auto& copy = world.instantiate(popup, &parent);
    copy.set_local_position({-3.0f, 0.0f, 0.0f});
    auto* copied = copy.get_component<AnimationController>();
    ASSERT_NE(copied, nullptr);
    // Playing a state that is already running carries on with it, so the detour through Idle makes
    // sure PopUp begins at 0 s on the copy.
    copied->play("Idle");
    copied->play("PopUp");
    const glm::vec3 original_before = popup.local_position();
    // With the original's controller off, a change to the original could only come from the copy.
    // Switching off a one-shot state midway leaves the object where it is, unlike the loop tested
    // further down, which goes back to its first frame.
    anim.set_enabled(false);
    steps(world, 2);
    EXPECT_EQ(popup.local_position(), original_before);
    EXPECT_NEAR(mesh.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(copy.local_position().x, -3.0f, 1e-4f);
    // Two steps into the copy's own run: y is 0.2 * 10 = 2 from its new place, and alpha is 1 -
    // 0.2 = 0.8 although the copy was made at 0.5.
    EXPECT_NEAR(copy.local_position().y, 2.0f, 1e-3f);
    EXPECT_NEAR(copy.get_component<MeshRenderer>()->color.a, 0.8f, 1e-4f);
}

TEST(AnimationClip, SettleBringsAnAxisBackInsideItsRangeAndLeavesOthers) {
    struct Case {
        glm::vec3 start;
        glm::vec3 halfway;
        glm::vec3 end;
    };
    // Smooth easing: halfway through the time is halfway along.
    const Case cases[] = {
        {{8.5f, 0.2f, 30.0f}, {8.0f, 0.2f, 30.0f}, {7.5f, 0.2f, 30.0f}},
        {{-9.5f, 0.0f, 0.0f}, {-8.5f, 0.0f, 0.0f}, {-7.5f, 0.0f, 0.0f}},
        {{2.5f, 0.0f, 10.0f}, {2.5f, 0.0f, 10.0f}, {2.5f, 0.0f, 10.0f}},
    };
    for (const auto& c : cases) {
        engine::World world;
        auto& car = world.create_object("car");
        car.set_local_position(c.start);
        auto& anim = car.add_component<AnimationController>();
        anim.add_state(
            {"Reset", 0.4f, false, "", {AnimationTrack::settle("", axis::x, -7.5f, 7.5f, 0.4f)}});
        steps(world, 2);
        EXPECT_NEAR(car.local_position().x, c.halfway.x, 1e-3f);
        // Five steps make 0.5 s, one more than the 0.4 s the state lasts, so rounding in the
        // summed time cannot leave the axis short of the bound.
        steps(world, 3);
        EXPECT_NEAR(car.local_position().x, c.end.x, 1e-4f);
        // The other axes are compared exactly: a settle on x must not write them, not even with a
        // value that is nearly the same.
        EXPECT_EQ(car.local_position().y, c.end.y);
        EXPECT_EQ(car.local_position().z, c.end.z);
    }
}

TEST(AnimationClip, ALoopSwitchedOffMidPulseRestsAtItsFirstFrame) {
    engine::World world;
    auto& button = world.create_object("button");
    auto& anim = button.add_component<AnimationController>();
    anim.add_state({"Highlight",
                    0.8f,
                    true,
                    "",
                    {AnimationTrack::keyed(
                        "", TrackProperty::Scale,
                        {{0.0f, glm::vec4(1.0f)}, {0.4f, glm::vec4(1.2f)}, {0.8f, glm::vec4(1.0f)}},
                        TrackMode::Offset)}});
    // At 0.3 s the scale is on its way from 1.0 to the peak of 1.2 at 0.4 s, far enough from rest
    // for the reset below to be visible.
    steps(world, 3);
    ASSERT_GT(button.local_scale().x, 1.05f) << "pulsing";
    anim.set_enabled(false);
    EXPECT_EQ(button.local_scale(), glm::vec3(1.0f));
    steps(world, 2);
    EXPECT_EQ(button.local_scale(), glm::vec3(1.0f)) << "and stays there while off";
}

TEST(AnimationClip, ActivityColourRotationAndScaleReachTheirTargets) {
    engine::World world;
    auto& car = world.create_object("car");
    auto& group = world.create_object("Group", &car);
    auto& mesh = lamp(world, group, "Lamp");
    mesh.color = {0.2f, 0.2f, 0.2f, 0.5f};
    auto& anim = car.add_component<AnimationController>();
    // The first track deactivates the parent of the lamp that the next two tracks write to, so
    // targets must be found and changed under an inactive object as well.
    AnimationClip clip{
        AnimationTrack::constant("Group", TrackProperty::Active, glm::vec4(0.0f)),
        AnimationTrack::constant("Group/Lamp", TrackProperty::Colour, {1.0f, 0.5f, 0.0f, 1.0f}),
        AnimationTrack::keyed("Group/Lamp", TrackProperty::Rotation,
                              {{0.0f, glm::vec4(0.0f)}, {1.0f, glm::vec4(0, 90, 0, 0)}}),
        AnimationTrack::constant("", TrackProperty::Scale, glm::vec4(2.0f)).only(axis::y),
    };
    // Eleven steps run past the 1.0 s end, so the rotation is read at its last key of 90 degrees
    // about y.
    anim.add_state({"Look", 1.0f, false, "", clip});
    steps(world, 11);
    EXPECT_FALSE(group.active_self());
    EXPECT_EQ(mesh.color, glm::vec4(1.0f, 0.5f, 0.0f, 0.5f)) << "colour keeps the alpha";
    EXPECT_NEAR(mesh.game_object().local_euler_angles().y, 90.0f, 1e-3f);
    // Limiting the constant to y leaves x and z at 1 instead of scaling the whole car by 2.
    EXPECT_EQ(car.local_scale(), glm::vec3(1.0f, 2.0f, 1.0f));
}

TEST(AnimationClip, ATrackWhoseTargetIsMissingIsLeftOutAndTheRestPlays) {
    engine::Log::instance().set_echo(false);
    engine::World world;
    auto& car = world.create_object("car");
    auto& left = lamp(world, car, "Left");
    auto& anim = car.add_component<AnimationController>();
    // The track with the missing target comes first, so giving up on the clip at that point would
    // leave Left visible.
    anim.add_state({"Blink",
                    1.0f,
                    true,
                    "",
                    {AnimationTrack::blink("No/Such/Child", 1.0f),
                     AnimationTrack::constant("Left", TrackProperty::Visible, glm::vec4(0.0f))}});
    steps(world, 3);
    EXPECT_FALSE(left.enabled());
}
