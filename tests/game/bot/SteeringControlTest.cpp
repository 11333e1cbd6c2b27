#include "game/bot/SteeringControl.hpp"

#include "../support/RunFixture.hpp"

#include <algorithm>
#include <cmath>

namespace {

using game::bot::Press;
using game::bot::SteeringControl;

class SteeringControlOnTheRoad : public testing_support::RunFixture {};

// The driver's idea of the steering, tried on the game's own car: pressing
// as towards() says brings each car onto the line it aims for, and it does
// not sail past by more than a hand's width on the way.
TEST_F(SteeringControlOnTheRoad, BringsEachCarOntoTheLineItAimsFor) {
    struct Case {
        const char* car;
        float target;
        int frames_of_gas; // how fast the car is going when the change starts
    };
    const Case cases[] = {
        {"0", -7.5f, 0},   {"0", 7.5f, 300}, {"1", -2.5f, 120},
        {"3", -7.5f, 600}, {"3", 7.5f, 0},   {"2", 2.0f, 200},
    };
    for (const auto& c : cases) {
        start({{"car", c.car}, {"control", "buttons"}});
        empty_road();
        run().ToggleAcceleration(true);
        frames(c.frames_of_gas);
        const float from = car().position().x;
        const float side = c.target > from ? 1.0f : -1.0f;
        const SteeringControl steering(static_cast<float>(run().RotationForce),
                                       static_cast<float>(run().MaxSpeed));
        float past = 0;
        Press held = Press::None;
        for (int frame = 0; frame < 600; ++frame) {
            const Press press =
                steering.towards(car().position().x, run().RotationValue, c.target, run()._speed);
            if (press != held) {
                run().ToggleLeft(press == Press::Left);
                run().ToggleRight(press == Press::Right);
                held = press;
            }
            frames(1);
            past = std::max(past, (car().position().x - c.target) * side);
        }
        const auto label = std::string("car ") + c.car + " to " + std::to_string(c.target);
        EXPECT_NEAR(car().position().x, c.target, 0.15f) << label;
        EXPECT_LT(past, 0.3f) << label;
        EXPECT_EQ(run().RotationValue, 0.0f) << label << ": settled, not weaving";
    }
}

TEST(SteeringControl, LettingGoDriftsOnWhileTheValueWindsDown) {
    const SteeringControl steering(3, 105);
    EXPECT_EQ(steering.drift_after_release(0, 105), 0.0f);
    // 20 winds down by 0.75 a frame and snaps to 0 inside 0.6.
    EXPECT_NEAR(steering.drift_after_release(20, 105), (19.25f + 0.5f) * 13 / 60.0f, 0.1f);
    EXPECT_LT(steering.drift_after_release(-20, 105), 0.0f);
    EXPECT_NEAR(steering.drift_after_release(20, 52.5f), steering.drift_after_release(20, 105) / 2,
                1e-4f)
        << "the sideways speed follows the forward speed";
}

} // namespace
