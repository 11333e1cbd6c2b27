/*
 * Plays animation states inside a running level and checks the scene objects they change: the
 * enabled flags of lamp and body meshes, car positions, and a pop-up's place and alpha. Each test
 * starts a state directly or through the game's own scripts, steps a set number of frames, and
 * samples at moments picked to fall inside a known phase. The helpers turn a car's meshes into
 * small numbers that the tests compare.
 */
#include "engine/animation/AnimationController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/presentation/PopUpStack.hpp"
#include "support/TrafficFixture.hpp"

#include <string>
#include <vector>

// What the states the game plays look like: each one must change what the
// player sees, not just a state name.
namespace {

using engine::AnimationController;
using engine::GameObject;

class AnimationStates : public traffic_testing::LevelTest {
protected:
    void SetUp() override { start_quiet({{"mode", "one-way"}}); }

    // Lit lamps of one side of a traffic car's indicators, out of two.
    static int lit(GameObject& car, const char* side) {
        // Counts the renderers' enabled flags, so the children Indicators and Left or Right must
        // exist on the car passed in; neither lookup is checked for null.
        int count = 0;
        for (auto* lamp : car.find_child("Indicators")
                              ->find_child(side)
                              ->get_components_in_children<engine::MeshRenderer>(true)) {
            count += lamp->enabled() ? 1 : 0;
        }
        return count;
    }
    static AnimationController& indicators(GameObject& car) {
        return *lane_change(car).IndicatorAnimator;
    }
    // The controller on the car's own object, which plays TrafficCar_reset on traffic and CarReset
    // on the player. The one for the indicators is reached through the lane-change script instead.
    static AnimationController& reset_of(GameObject& car) {
        return *car.get_component<AnimationController>();
    }
    // Whether every drawn part of the car's body is shown (1), none is (0),
    // or some are (-1).
    static int body_shown(GameObject& car) {
        int shown = 0;
        int parts = 0;
        for (auto* mesh :
             car.find_child("Body")->get_components_in_children<engine::MeshRenderer>(true)) {
            shown += mesh->enabled() ? 1 : 0;
            ++parts;
        }
        // A half-hidden body gives -1, so it fails a comparison with 1 as well as one with 0.
        return shown == parts ? 1 : (shown == 0 ? 0 : -1);
    }
};

} // namespace

TEST_F(AnimationStates, EachTurnStateLightsItsOwnSideAndBlinksIt) {
    // At 60 frames a second; one flash lasts 0.7 s, lit for its first half.
    const struct {
        const char* state;
        int left_at_0_1s, right_at_0_1s;
        int left_at_0_5s, right_at_0_5s;
    } cases[] = {
        {"LeftTurn", 2, 0, 0, 0},
        {"RightTurn", 0, 2, 0, 0},
        {"NoTurn", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto& car = place(1, 2.5f, 60);
        frames(1);
        EXPECT_EQ(lit(car, "Left") + lit(car, "Right"), 0) << "a new car drives with no indicator";
        // The clock for the samples below starts here: 6 frames make 0.1 s, 24 more make 0.5 s,
        // which is past the lit 0.35 s, and 18 more make 0.8 s, which is 0.1 s into the second
        // flash.
        indicators(car).play(c.state);
        frames(6);
        EXPECT_EQ(lit(car, "Left"), c.left_at_0_1s);
        EXPECT_EQ(lit(car, "Right"), c.right_at_0_1s);
        frames(24);
        EXPECT_EQ(lit(car, "Left"), c.left_at_0_5s);
        EXPECT_EQ(lit(car, "Right"), c.right_at_0_5s);
        frames(18); // 0.8 s: the next flash
        EXPECT_EQ(lit(car, "Left"), c.left_at_0_1s);
        EXPECT_EQ(lit(car, "Right"), c.right_at_0_1s);
        // The car goes and a frame passes before the next case places another at the same spot.
        world().destroy(car);
        frames(1);
    }
}

TEST_F(AnimationStates, ALaneChangeBlinksTowardsItsTargetAndGoesDarkOnArrival) {
    auto& car = place(1, 7.5f, 40);
    movement(car).ZSpeed = 40;
    lane_change(car).set_enabled(true);
    int left_flashes = 0;
    int right_frames = 0;
    bool was_lit = false;
    // The change switches itself off on arrival, which ends the loop. The cap on flashes stops a
    // car that keeps blinking without getting there.
    while (lane_change(car).enabled() && left_flashes < 100) {
        frames(1);
        const bool now_lit = lit(car, "Left") == 2;
        // Counts only the step from dark to lit, so a flash that stays lit for 21 frames adds one,
        // not 21.
        left_flashes += now_lit && !was_lit ? 1 : 0;
        was_lit = now_lit;
        // Adds up lamps over all frames, so a single right lamp lit in a single frame is enough to
        // fail the check for zero.
        right_frames += lit(car, "Right");
    }
    EXPECT_NEAR(car.position().x, 2.5f, 0.2f);
    EXPECT_GE(left_flashes, 2) << "a change of 5 m takes more than one flash";
    EXPECT_EQ(right_frames, 0);
    frames(1);
    EXPECT_EQ(lit(car, "Left") + lit(car, "Right"), 0);
}

TEST_F(AnimationStates, TrafficThatLeftTheRoadIsPutBackInTheOuterLane) {
    const struct {
        float x;
        // Each start lies beyond an outer lane centre, by 1.1 m on the right and 0.7 m on the
        // left, and the car must return to the centre on its own side.
        float back_to;
    } cases[] = {{8.6f, 7.5f}, {-8.2f, -7.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        auto& car = place(0, c.x, 80);
        frames(1);
        EXPECT_TRUE(reset_of(car).is_in_state("TrafficCar_reset"));
        EXPECT_TRUE(reset_of(car).enabled());
        seconds(0.7);
        EXPECT_NEAR(car.position().x, c.back_to, 1e-3f);
        EXPECT_TRUE(reset_of(car).finished());
        // Half a second more, to show that the finished state neither moves the car again nor
        // starts over.
        frames(30);
        EXPECT_NEAR(car.position().x, c.back_to, 1e-3f) << "back on the road, it stays there";
        EXPECT_FALSE(car.is_destroyed());
        world().destroy(car);
        frames(1);
    }
}

TEST_F(AnimationStates, ABumpedCarOnTheRoadKeepsItsLane) {
    auto& car = place(0, 2.5f, 30);
    frames(1);
    // Starts by hand the state that an off-road car enters by itself. Run from an inner lane it
    // must not pull the car to 7.5, and one second is longer than the 0.7 s in which the state
    // finishes in the test above.
    reset_of(car).set_enabled(true);
    reset_of(car).play("TrafficCar_reset");
    seconds(1);
    EXPECT_FLOAT_EQ(car.position().x, 2.5f);
}

TEST_F(AnimationStates, CarResetBlinksTheBodyForThreeSecondsAndEndsShown) {
    auto& player = car();
    ASSERT_EQ(body_shown(player), 1);
    run().ReduceLive = true;
    frames(1);
    ASSERT_TRUE(reset_of(player).is_in_state("CarReset"));
    // Five flashes a second, each shown for its first 0.12 s.
    frames(3);
    EXPECT_EQ(body_shown(player), 1) << "at 0.05 s";
    // 0.15 s is past the shown 0.12 s of the first 0.2 s flash. The next sample, at 0.25 s, is
    // 0.05 s into the second flash and so shown again.
    frames(6);
    EXPECT_EQ(body_shown(player), 0) << "at 0.15 s";
    // The collider sits on the same Body object whose meshes blink. Hiding the body by
    // deactivating that object would take the collider with it, so the blink may only touch the
    // renderers.
    auto* fence_contact = player.find_child("Body")->get_component<engine::BoxCollider>();
    ASSERT_NE(fence_contact, nullptr);
    EXPECT_TRUE(fence_contact->enabled() && fence_contact->game_object().active_in_hierarchy())
        << "the fence still stops a blinking car";
    frames(6);
    EXPECT_EQ(body_shown(player), 1) << "at 0.25 s";
    seconds(3);
    EXPECT_EQ(body_shown(player), 1) << "after the blink";
    EXPECT_TRUE(reset_of(player).finished());
}

TEST_F(AnimationStates, AResetSwitchedOffMidBlinkLeavesTheCarShown) {
    auto& player = car();
    run().ReduceLive = true;
    frames(1);
    // A second reset 3.45 s later: the first one's routine switches the
    // controller off at 4 s, in a dark phase of the second blink.
    frames(206);
    run().ReduceLive = true;
    frames(1);
    int before_off = -1;
    for (int i = 0; i < 60 && reset_of(player).enabled(); ++i) {
        // Keeps the body's look from the last frame in which the controller was still on. Unless
        // that is 0, the final check would pass without anything having been restored, hence the
        // assertion on it below.
        before_off = body_shown(player);
        frames(1);
    }
    ASSERT_FALSE(reset_of(player).enabled());
    ASSERT_EQ(before_off, 0) << "the controller went off while the body was dark";
    EXPECT_EQ(body_shown(player), 1);
}

TEST_F(AnimationStates, ACloseCallPopUpRisesAndFadesFromWhereItWasPut) {
    auto* bonus = world().find_component<game::CloseCallBonusScript>();
    ASSERT_NE(bonus, nullptr);
    // An unset Parent leads to a null stack, which the assertion reports instead of the test
    // crashing.
    auto* stack = bonus->Parent ? bonus->Parent->get_component<game::PopUpStack>() : nullptr;
    ASSERT_NE(stack, nullptr);
    GameObject& copy = stack->show(*bonus->PopUp, {400.0f, 300.0f});
    auto& rect = *copy.get_component<engine::RectTransform>();
    auto& label = *copy.get_component<engine::Text>();
    // The rise is measured from the position read back from the copy, not from the 400, 300 given
    // to show.
    const glm::vec2 put = rect.anchored_position;
    const float alpha = label.color.a;
    // A label that started almost transparent would make the fade check at the end meaningless.
    ASSERT_GT(alpha, 0.5f);

    seconds(0.3);
    EXPECT_GT(rect.anchored_position.y, put.y + 5.0f) << "rising";
    EXPECT_NEAR(rect.anchored_position.x, put.x, 1e-3f);
    EXPECT_NEAR(label.color.a, alpha, 1e-4f) << "still clear to read";
    seconds(1.0);
    EXPECT_NEAR(rect.anchored_position.y, put.y + 70.0f, 1e-3f);
    EXPECT_LT(label.color.a, 0.01f) << "faded";
    // The copy has faded by now, so an unchanged alpha here proves that the animation wrote to the
    // copy's own label.
    auto* original = bonus->PopUp.get();
    ASSERT_NE(original, nullptr);
    EXPECT_NEAR(original->get_component<engine::Text>()->color.a, alpha, 1e-4f)
        << "the template keeps its look for the next pop-up";
}
