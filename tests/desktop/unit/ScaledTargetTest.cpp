/*
 * Checks the size of a scaled picture for ordinary scales and for inputs that need a limit.
 */
#include "platform/desktop/ScaledTarget.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ScaledTarget, ThePictureIsTheWindowTimesTheScaleAndNeverEmpty) {
    struct Case {
        glm::ivec2 window;
        float scale;
        glm::ivec2 expected;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}},
        {{1280, 720}, 0.5f, {640, 360}},
        {{2400, 1080}, 0.75f, {1800, 810}},
        {{1281, 721}, 0.5f, {641, 361}}, // rounded, not cut
        {{3, 1}, 0.25f, {1, 1}},
        {{0, 0}, 0.5f, {1, 1}},
        {{800, 600}, 2.0f, {800, 600}}, // never larger than the window
        {{800, 600}, std::numeric_limits<float>::quiet_NaN(), {800, 600}},
    };
    // 3x1 at 0.25 gives 0.75 and 0.25, which round to 1 and 0, and the 0 is raised to 1. A scale
    // that is not a number falls back to the full window.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ScaledTarget::size_for(c.window, c.scale), c.expected)
            << c.window.x << "x" << c.window.y << " at " << c.scale;
    }
}

} // namespace
