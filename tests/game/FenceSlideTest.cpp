/*
 * Holds the car against the right fence and checks that steering cannot turn or push it through,
 * yet that it gets its steering back once it has really left. CanGoRight turning false is the sign
 * of contact, and the x at that moment is the reference for what follows. The first test eases off
 * too briefly to leave the fence, by buttons and by tilt; the second pulls 1.5 m away before
 * steering back.
 */
#include "game/vehicle/PlayerMovement.hpp"
#include "support/TrafficFixture.hpp"

#include <cmath>
#include <functional>

namespace {

class FenceSlide : public traffic_testing::LevelTest {
protected:
    float heading() {
        const glm::vec3 f = player().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // Sideways tilt only; the -1 along z stays as the pull of gravity.
    void tilt(float x) { platform->input().set_acceleration({x, 0, -1}); }
};

// The car is steered onto the right fence, eased off it for a moment (too
// little to leave it) and steered back into it for two seconds.
TEST_F(FenceSlide, SteeringBackIntoTheFenceBeforeLeavingItKeepsTheCarStraightOnTheRoad) {
    struct Case {
        const char* control;
        std::function<void()> onto, ease_off, back;
    };
    const Case cases[] = {
        {"buttons", [this] { run().ToggleRight(true); },
         [this] {
             run().ToggleRight(false);
             run().ToggleLeft(true);
             frames(1);
             run().ToggleLeft(false);
         },
         [this] { run().ToggleRight(true); }},
        {"tilt", [this] { tilt(0.3f); }, [this] { tilt(0.0f); }, [this] { tilt(0.3f); }},
    };
    for (const auto& c : cases) {
        start_quiet({{"mode", "one-way"}, {"control", c.control}, {"car", "0"}});
        run().ToggleAcceleration(true);
        seconds(2);
        c.onto();
        int waited = 0;
        // Gives up after 600 frames, so a car that misses the fence fails the assertion below
        // instead of looping for ever.
        while (run().CanGoRight && waited++ < 600) {
            frames(1);
        }
        ASSERT_FALSE(run().CanGoRight) << c.control << ": the car reached the fence";
        const float contact = player().position().x;
        frames(10);
        // The buttons really steer left for one frame, while the tilt merely returns to level.
        // Either way three more frames pass before the car is steered back.
        c.ease_off();
        frames(3);
        c.back();
        for (int i = 0; i < 120; ++i) {
            frames(1);
            // Checked on each frame, because a car that slipped through and was put back on the
            // road could look right again at the end. The speed check catches such a reset too.
            ASSERT_LT(player().position().x, contact + 0.1f) << c.control << ", frame " << i;
            ASSERT_NEAR(heading(), 0.0f, 0.5f) << c.control << ", frame " << i;
            ASSERT_GT(run()._speed, 50.0f) << c.control << ": no reset off the road";
        }
    }
}

TEST_F(FenceSlide, PullingClearlyAwayFromTheFenceLetsTheCarSteerBackToIt) {
    start_quiet({{"mode", "one-way"}, {"control", "buttons"}, {"car", "0"}});
    run().ToggleAcceleration(true);
    seconds(2);
    run().ToggleRight(true);
    seconds(3);
    ASSERT_FALSE(run().CanGoRight);
    const float contact = player().position().x;
    run().ToggleRight(false);
    run().ToggleLeft(true);
    // Measured from the contact point, so the car is clearly off the fence, whatever its width.
    while (player().position().x > contact - 1.5f) {
        frames(1);
    }
    run().ToggleLeft(false);
    // Lets the leftward steering die away, so that the positive values below come from the new
    // press to the right.
    frames(30);
    run().ToggleRight(true);
    frames(20);
    EXPECT_GT(run().RotationValue, 0.0f) << "steering right on the open road";
    EXPECT_GT(heading(), 0.5f);
}

} // namespace
