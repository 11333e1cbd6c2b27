/*
 * Plays a level under the test's own control and checks what a close overtake earns, how quick
 * repeats build a combo, and what the road fences do to the car. The first tests skip the physics:
 * they place a car, set the run's speed and hand its close-call collider straight to the bonus
 * script's exit handler, so a single event can be measured before and after. The geometry tests
 * let the cars really pass and read the count at the end. The combo count is class-wide and the
 * timers advance with frames, so the tests start from begin() and count time as 60 frames to the
 * second.
 */
#include "engine/animation/AnimationController.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/CarColliderScript.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/presentation/PopUpStack.hpp"
#include "support/TrafficFixture.hpp"

#include <string>
#include <vector>

namespace {

using game::CloseCallBonusScript;

class CloseCallTest : public traffic_testing::LevelTest {
protected:
    // The 7 is planted after the scene has opened but before its first frame, so a combo count of
    // 0 afterwards shows that the scene start cleared it. A test may call this again in a loop to
    // start a new run.
    void begin(const char* mode = "one-way") {
        start_quiet({{"mode", mode}, {"control", "buttons"}});
        CloseCallBonusScript::combos = 7;
        frames(1);
    }
    CloseCallBonusScript& bonus() {
        return *player().find_child("Close Call Volume")->get_component<CloseCallBonusScript>();
    }
    // One traffic car's close-call collider leaving the player's volume; the
    // car is just behind, clear of the player's own body in the same lane.
    engine::BoxCollider& pass(float x, float speed = 100) {
        auto& car = place(0, x, -8);
        auto& collider = close_call_collider(car);
        // No frame runs between setting the speed and the exit, so the handler sees exactly this
        // speed. It also means that a score or timer difference taken around pass() comes from the
        // close call alone and not from driving.
        run()._speed = speed;
        bonus().on_trigger_exit(collider);
        return collider;
    }
    // Read afresh on each call. The tests rely on the newest pop-up being last, which is why they
    // look at back().
    std::vector<engine::GameObject*> popups() {
        return bonus().Parent->get_component<game::PopUpStack>()->shown();
    }
    bool combo_shown() { return bonus().ComboPanel->active_self(); }
    std::string combo_text() { return bonus().ComboText->text; }
    static std::string text_of(engine::GameObject* popup) {
        return popup->get_component<engine::Text>()->text;
    }
    // Read by field name through the type's reflected fields, so renaming tempTimer breaks this at
    // run time and not at compile time.
    float temp_timer() { return field<float>(run(), "tempTimer"); }
};

TEST_F(CloseCallTest, TheSceneStartClearsTheComboAndTheCount) {
    begin();
    EXPECT_EQ(CloseCallBonusScript::combos, 0);
    EXPECT_EQ(run().CloseOvertakes, 0);
    EXPECT_FALSE(combo_shown());
}

TEST_F(CloseCallTest, AtExactly70NothingCountsAndTheCarCanStillCountLater) {
    begin();
    const float score = run().score;
    // The limit is strict: 70 is refused and 70.5 below is accepted. A refused exit must leave the
    // collider enabled, because a disabled one is how a car is marked as already counted.
    auto& collider = pass(2.5f, 70);
    EXPECT_TRUE(collider.enabled());
    EXPECT_EQ(run().CloseOvertakes, 0);
    EXPECT_EQ(CloseCallBonusScript::combos, 0);
    EXPECT_FLOAT_EQ(run().score, score);
    EXPECT_TRUE(popups().empty());

    // The same collider leaves again, now above the limit, which shows that the refusal did not
    // use the car up.
    run()._speed = 70.5f;
    bonus().on_trigger_exit(collider);
    EXPECT_FALSE(collider.enabled()) << "one close call per car";
    EXPECT_EQ(run().CloseOvertakes, 1);
    // One start over both exits, so the refused one played no sound.
    EXPECT_EQ(platform->mixer().start_count("close_call"), 1);
}

TEST_F(CloseCallTest, OtherCollidersLeavingTheVolumeAreIgnored) {
    begin();
    auto& car = place(0, 2.5f, -3);
    // Well above 70, so the speed limit cannot be what keeps the count at 0. What decides is which
    // collider leaves: first the car's body, then its slow volume.
    run()._speed = 120;
    bonus().on_trigger_exit(*car.get_component<engine::BoxCollider>());
    bonus().on_trigger_exit(*car.find_child("Slow Volume")->get_component<engine::BoxCollider>());
    EXPECT_EQ(run().CloseOvertakes, 0);
    EXPECT_EQ(CloseCallBonusScript::combos, 0);
}

TEST_F(CloseCallTest, ThreeCloseCallsTwoSecondsApartPay100Then200Then300AndTheComboLapses) {
    begin();
    // The pay is 100 times the combo count after the call has been added: the first gives 1 x 100,
    // the second 2 x 100, the third 3 x 100.
    const float expected[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i) {
        const float score = run().score;
        pass(2.5f);
        EXPECT_FLOAT_EQ(run().score - score, expected[i]);
        EXPECT_EQ(CloseCallBonusScript::combos, i + 1);
        EXPECT_EQ(text_of(popups().back()), "+" + std::to_string((i + 1) * 100));
        // The panel stays hidden for a single close call and appears from the second on, when the
        // count is 2.
        EXPECT_EQ(combo_shown(), i >= 1);
        if (i >= 1) {
            EXPECT_EQ(combo_text(), std::to_string(i + 1));
        }
        // Two seconds, short of the three after which a combo lapses, so the next call in the loop
        // still joins it.
        frames(120);
    }
    EXPECT_EQ(run().CloseOvertakes, 3);
    EXPECT_TRUE(combo_shown()) << "2 s after the third";
    // With the 120 frames at the end of the loop this makes 185 since the third call, just past
    // the 180 of the three-second window.
    frames(65);
    EXPECT_FALSE(combo_shown()) << "3 s after the third";
    EXPECT_EQ(CloseCallBonusScript::combos, 0);

    const float score = run().score;
    pass(-2.5f);
    EXPECT_FLOAT_EQ(run().score - score, 100) << "a new combo starts at 1";
    EXPECT_EQ(CloseCallBonusScript::combos, 1);
    EXPECT_FALSE(combo_shown());
}

TEST_F(CloseCallTest, ACloseCallThreeSecondsAfterThePreviousStartsANewCombo) {
    begin();
    pass(2.5f);
    // The timer runs out on the 180th frame; the next one ends the combo.
    frames(181);
    EXPECT_EQ(CloseCallBonusScript::combos, 1);
    frames(1);
    const float score = run().score;
    pass(2.5f);
    // Had the old combo still been running, this call would have made the count 2 and paid 200.
    EXPECT_EQ(CloseCallBonusScript::combos, 1);
    EXPECT_FLOAT_EQ(run().score - score, 100);
}

TEST_F(CloseCallTest, InTimedRunsACloseCallAddsATenthOfASecondAndNoScore) {
    begin("time-attack");
    // Two calls in one combo, because the second is where a scored run would pay double. Here the
    // gain stays at 0.1 s both times, although the combo itself still counts up to 2 and shows its
    // panel.
    for (int i = 0; i < 2; ++i) {
        const float score = run().score;
        const float timer = temp_timer();
        pass(2.5f);
        // The tolerance allows for the rounding left when two much larger float timer values are
        // subtracted.
        EXPECT_NEAR(temp_timer() - timer, 0.1f, 1e-4f);
        EXPECT_FLOAT_EQ(run().score, score);
        auto* label = popups().back()->get_component<engine::Text>();
        EXPECT_EQ(label->text, "+0.1s");
        EXPECT_EQ(label->color, glm::vec4(0, 1, 0, 1));
        EXPECT_TRUE(label->enabled());
    }
    EXPECT_EQ(CloseCallBonusScript::combos, 2);
    EXPECT_TRUE(combo_shown());
}

// Once the attempt has ended, traffic still drives past the standing wreck
// at its old speed, and a timed clock at 0 must leave the "Get 10 Sec" offer
// standing: no close call counts, pays score or adds time.
TEST_F(CloseCallTest, NoCloseCallOnceTheAttemptHasEnded) {
    // The ways an attempt can be over. They are told apart by different state: LevelFailed for a
    // wreck, the timer for a clock that ran out, MissionCompleted together with LevelFailed for a
    // goal, and IsGameOver for a finished run.
    enum class End { Wrecked, ClockAtZero, GoalMet, Over };
    const struct {
        const char* mode;
        End end;
    } cases[] = {{"one-way", End::Wrecked},
                 {"time-attack", End::Wrecked},
                 {"time-attack", End::ClockAtZero},
                 {"time-attack", End::GoalMet},
                 {"one-way", End::Over}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(static_cast<int>(c.end)));
        begin(c.mode);
        switch (c.end) {
        case End::Wrecked:
            run().LevelFailed = 1; // as the crash leaves it through the wait
            break;
        case End::ClockAtZero:
            // The assertion covers the write itself: if it failed, the clock would still be
            // running and the case would test nothing.
            ASSERT_TRUE(run().type().find_field("tempTimer")->write(run(), 0.0f));
            break;
        case End::GoalMet:
            session().MissionCompleted = true;
            run().LevelFailed = 1;
            break;
        case End::Over:
            run().IsGameOver = true;
            break;
        }
        const float score = run().score;
        const float timer = temp_timer();
        // At 120 the call would count in a live run, so the ended attempt is what must stop it.
        // The score and timer were read after the end state was set, so setting it does not show
        // up as a change.
        auto& collider = pass(2.5f, 120);
        EXPECT_EQ(run().CloseOvertakes, 0);
        EXPECT_EQ(CloseCallBonusScript::combos, 0);
        EXPECT_FLOAT_EQ(run().score, score);
        EXPECT_FLOAT_EQ(temp_timer(), timer);
        EXPECT_TRUE(popups().empty());
        // As with a pass that is too slow, a refused call must not use up the car's collider.
        EXPECT_TRUE(collider.enabled());
    }
}

TEST_F(CloseCallTest, ThePopUpRisesBesideTheCarOnTheSideAwayFromThePassedCar) {
    begin();
    // The traffic positions are taken relative to the player, so the cases hold wherever the car
    // starts. Traffic at a lower x gives an offset of -60 pixels and at a higher x +60; the middle
    // case pins the tie at equal x to +60.
    const float car_x = bonus().game_object().position().x;
    const struct {
        float traffic_x;
        float offset;
    } sides[] = {{car_x - 5, -60}, {car_x, 60}, {car_x + 5, 60}};
    for (const auto& side : sides) {
        pass(side.traffic_x);
        // Projected after the pass with no frame in between, so the camera and the car are where
        // they were when the pop-up was placed.
        const glm::vec3 p = bonus().MainCam->world_to_screen(bonus().game_object().position());
        auto* copy = popups().back();
        const glm::vec2 at = copy->get_component<engine::RectTransform>()->screen_position();
        EXPECT_NEAR(at.x, p.x + side.offset, 0.01f) << side.traffic_x;
        EXPECT_NEAR(at.y, p.y + 50, 0.01f);
        EXPECT_EQ(copy->get_component<engine::AnimationController>()->current_state(), "PopUp");
        EXPECT_TRUE(copy->active_in_hierarchy());
    }
    // What appears are copies, so the hidden template can be used again for the next pop-up.
    EXPECT_FALSE(bonus().PopUp->active_in_hierarchy()) << "the template itself stays hidden";
}

TEST_F(CloseCallTest, EachPopUpLivesFourSeconds) {
    begin();
    pass(2.5f);
    // The pop-ups are born 60 frames apart. After 182 more the first is 242 frames old, past its
    // 240, while the second is at 182 and still up; another 60 bring the second to 242 as well.
    frames(60);
    pass(2.5f);
    EXPECT_EQ(popups().size(), 2u);
    frames(182);
    EXPECT_EQ(popups().size(), 1u);
    frames(60);
    EXPECT_TRUE(popups().empty());
}

// Through the physics: the player overtakes a car in another lane.
class CloseCallGeometryTest : public CloseCallTest {
protected:
    // Close overtakes counted for passing a car of this kind with this much
    // air between the two cars' sides.
    int overtakes(int kind, float gap) {
        // A fresh run for each measurement, so the count returned belongs to this one car.
        begin();
        const float player_half = player().get_component<engine::BoxCollider>()->size().x / 2;
        auto& car = place(kind, 7.5f, 25);
        const float traffic_half = car.get_component<engine::BoxCollider>()->size().x / 2;
        // Puts the player to the left of the traffic car with exactly `gap` between their sides.
        // If both half widths were 1, a gap of 2.6 would give x = 7.5 - 1 - 2.6 - 1 = 2.9.
        player().set_position({7.5f - traffic_half - gap - player_half, 0, player().position().z});
        // Taken while the car is alive, because `car` may no longer be used once the car has been
        // removed. The handle turns false then, which is how the end of the overtake is
        // recognised.
        const auto handle = car.handle();
        frames(1);
        // Set after the first frame, so that nothing this frame does to the speeds can replace
        // them. The player then closes from 25 m behind at 160 against 30.
        movement(car).ZSpeed = 30;
        run()._speed = 160;
        frames(90);
        EXPECT_FALSE(handle) << "passed and left behind";
        // Without a crash, even the 0.3 gap is a real pass and not a collision that happened to be
        // counted.
        EXPECT_EQ(run().LevelFailed, 0);
        return run().CloseOvertakes;
    }
};

TEST_F(CloseCallGeometryTest, PassingBesideACarCountsButNotWithAFreeLaneBetween) {
    // The gaps bracket the reach of the close-call volume: it must still catch a car at 3.6 and
    // miss it at 5.0, for each of the five kinds tried, whatever their widths. Changing the volume
    // or a car's size has to keep its edge between those two.
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(overtakes(kind, 0.3f), 1) << "almost touching";
        // About what the next lane's centre leaves, and a metre more.
        EXPECT_EQ(overtakes(kind, 2.6f), 1) << "from the next lane";
        EXPECT_EQ(overtakes(kind, 3.6f), 1) << "a metre off the next lane's centre";
        EXPECT_EQ(overtakes(kind, 5.0f), 0) << "a free lane's width between";
        EXPECT_EQ(overtakes(kind, 7.0f), 0);
    }
}

TEST_F(CloseCallTest, TouchingAFenceSparksBlocksThatSideAndCancelsTheSteering) {
    begin();
    auto* body = player().find_child("Body");
    auto& fence_script = *body->get_component<game::CarColliderScript>();
    auto* sparks = fence_script.bumpParticle.get();
    ASSERT_NE(sparks, nullptr);
    run()._speed = 60;
    run().ToggleRight(true);
    // The cap of 400 frames keeps the test from hanging if the fence is not reached; the check
    // after the loop then fails instead.
    for (int i = 0; i < 400 && run().CanGoRight; ++i) {
        frames(1);
    }
    EXPECT_FALSE(run().CanGoRight);
    EXPECT_TRUE(run().CanGoLeft);
    EXPECT_TRUE(sparks->active_self());
    EXPECT_EQ(platform->mixer().start_count("scrape"), 1);
    const float x = player().position().x;
    EXPECT_GT(x, 8.0f);
    EXPECT_LT(x, 9.0f) << "stopped by the fence before leaving the road";
    frames(30);
    // The right button is still held here, so the steering is being cancelled continually and not
    // just at the moment of contact.
    EXPECT_FLOAT_EQ(run().RotationValue, 0.0f) << "holding towards the fence does nothing";
    EXPECT_FLOAT_EQ(player().position().x, x);
    EXPECT_TRUE(sparks->active_self());
    // 62 frames since the touch. The sparks were still on at 30, so they last about a second even
    // though the car is still held against the fence.
    frames(32);
    EXPECT_FALSE(sparks->active_self());
    run().ToggleRight(false);
    run().ToggleLeft(true);
    // A single frame of steering left is enough to give the right side back.
    frames(1);
    EXPECT_TRUE(run().CanGoRight) << "steering away releases the block";
    EXPECT_LT(run().RotationValue, 0.0f);
}

TEST_F(CloseCallTest, ASecondFenceTouchDoesNotExtendTheSpark) {
    begin();
    auto& fence_script = *player().find_child("Body")->get_component<game::CarColliderScript>();
    auto* fence = world().find_with_tag("Left_Fence");
    ASSERT_NE(fence, nullptr);
    auto& collider = *fence->get_component<engine::BoxCollider>();
    // Some steering towards the left fence, so that the 0 expected below is the handler's doing
    // and not the value it started with.
    run().RotationValue = -12;
    fence_script.on_trigger_enter(collider);
    EXPECT_FALSE(run().CanGoLeft);
    EXPECT_TRUE(run().CanGoRight);
    EXPECT_FLOAT_EQ(run().RotationValue, 0.0f);
    frames(30);
    fence_script.on_trigger_enter(collider);
    // This is 62 frames after the first touch but only 32 after the second. If the second touch
    // restarted the second-long spark, it would still be showing.
    frames(32);
    EXPECT_FALSE(fence_script.bumpParticle->active_self()) << "a second after the first touch";

    auto& traffic = place(0, 2.5f, 30);
    // Given back by hand, since the fence took it away. A block caused by the traffic collider
    // would then be visible, and the script must react to fences alone.
    run().CanGoLeft = true;
    fence_script.on_trigger_enter(*traffic.get_component<engine::BoxCollider>());
    EXPECT_TRUE(run().CanGoLeft);
    EXPECT_FALSE(fence_script.bumpParticle->active_self());
}

} // namespace
