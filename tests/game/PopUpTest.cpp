// The run's pop-ups as the player sees them: each goes on time whatever
// happens meanwhile, and none covers another.
#include "engine/ui/RectTransform.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/presentation/PopUpStack.hpp"
#include "support/GameplayFixture.hpp"

#include <vector>

namespace {

using testing_support::GameplayFixture;

class PopUps : public GameplayFixture {
protected:
    void begin() {
        start({{"mode", "one-way"}});
        empty_road();
        frames(2);
    }
    game::CloseCallBonusScript& bonus() {
        return *car().find_child("Close Call Volume")->get_component<game::CloseCallBonusScript>();
    }
    game::PopUpStack& stack() { return *bonus().Parent->get_component<game::PopUpStack>(); }
    // Where the stack put a copy: its slot. The copy itself rises within it
    // as its "PopUp" state plays.
    static engine::Rect rect_of(const engine::GameObject* copy) {
        return copy->parent()->get_component<engine::RectTransform>()->screen_rect();
    }
    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
};

TEST_F(PopUps, ACloseCallPopUpGoesAfterFourSecondsEvenWhenThePlayerPauses) {
    struct Case {
        double pause_at;  // seconds after the close call
        double resume_at; // 0: stays paused
    };
    for (const Case c : {Case{1.0, 0.0}, Case{1.0, 2.0}, Case{1.0, 6.0}, Case{3.9, 4.5}}) {
        SCOPED_TRACE(testing::Message()
                     << "pause at " << c.pause_at << ", resume at " << c.resume_at);
        begin();
        bonus().PopUp_Image(car().position().x + 3);
        ASSERT_EQ(stack().shown().size(), 1u);
        auto copy = stack().shown().front()->handle();
        double now = 0;
        auto until = [&](double t) {
            seconds(t - now);
            now = t;
        };
        until(c.pause_at);
        run().PauseGame(true);
        if (c.resume_at > 0 && c.resume_at < 3.95) {
            until(c.resume_at);
            run().PauseGame(false);
        }
        until(3.95);
        EXPECT_TRUE(copy) << "not before its four seconds";
        until(4.05);
        EXPECT_FALSE(copy);
        if (c.resume_at > 4.05) {
            until(c.resume_at);
            run().PauseGame(false);
        }
        frames(1);
        EXPECT_TRUE(stack().shown().empty());
    }
}

TEST_F(PopUps, PopUpsInQuickSuccessionStackUpwardWithoutCoveringOneAnother) {
    begin();
    const float x = car().position().x;
    // Either side of the car: the two places lie half over one another.
    const float passed_at[] = {x - 3, x + 3, x - 3, x + 3};
    for (float traffic_x : passed_at) {
        bonus().PopUp_Image(traffic_x);
        frames(6);
    }
    const auto shown = stack().shown();
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(overlap(rect_of(shown[i]), rect_of(shown[j]))) << i << " and " << j;
            EXPECT_GT(rect_of(shown[i]).min.y, rect_of(shown[j]).min.y) << "older ones above";
        }
    }
    // The newest stands where it was asked for: beside the car, on the side
    // away from the passed car.
    const glm::vec3 p = bonus().MainCam->world_to_screen(bonus().game_object().position());
    EXPECT_EQ(rect_of(shown.back()).centre(), glm::vec2(p.x + 60, p.y + 50));
}

TEST_F(PopUps, APopUpPushedOffTheTopOfTheScreenGoesEarly) {
    begin();
    for (int i = 0; i < 40; ++i) {
        bonus().PopUp_Image(car().position().x + 3);
    }
    frames(1);
    const auto shown = stack().shown();
    EXPECT_LT(shown.size(), 40u);
    EXPECT_GE(shown.size(), 3u);
    const engine::Rect screen{{0, 0}, platform->screen().size()};
    for (const auto* copy : shown) {
        EXPECT_LE(rect_of(copy).max.y, screen.max.y);
    }
    const glm::vec3 p = bonus().MainCam->world_to_screen(bonus().game_object().position());
    EXPECT_EQ(rect_of(shown.back()).centre(), glm::vec2(p.x + 60, p.y + 50)) << "the newest stays";
}

} // namespace
