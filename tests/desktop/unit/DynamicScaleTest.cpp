/*
 * Feeds made-up frame lengths to a DynamicScale and checks the scale it settles on, with no window
 * or real clock. The scale starts at its ceiling and moves in steps between that and a floor.
 */
#include "platform/desktop/DynamicScale.hpp"

#include <cmath>
#include <gtest/gtest.h>

using platform::DynamicScale;

namespace {

// Feeds `seconds` of frames of one length.
void run(DynamicScale& scale, double frame, double seconds) {
    for (double t = 0; t < seconds; t += frame) {
        scale.frame(frame);
    }
}

} // namespace

TEST(DynamicScale, SlowFramesLowerTheScaleToItsFloorAndFastOnesRaiseItToItsCeiling) {
    DynamicScale scale(0.67f, 0.35f, 1.0 / 60);
    EXPECT_FLOAT_EQ(scale.scale(), 0.67f);
    // Twelve frames of 50 ms make 0.6 s: past the first half second, short of the second, so just
    // one step down.
    run(scale, 1.0 / 20, 0.6);
    EXPECT_FLOAT_EQ(scale.scale(), 0.67f * DynamicScale::step_down) << "one step a half second";
    run(scale, 1.0 / 20, 10);
    EXPECT_FLOAT_EQ(scale.scale(), 0.35f);

    // Near the target nothing moves either way.
    run(scale, 1.0 / 57, 5);
    // 1/57 s is about 5% over the target.
    EXPECT_FLOAT_EQ(scale.scale(), 0.35f);
    run(scale, 1.0 / 60 * 0.5, 20);
    EXPECT_FLOAT_EQ(scale.scale(), 0.67f);
}

TEST(DynamicScale, FramesThatSayNothingLeaveTheScale) {
    DynamicScale scale(1.0f, 0.5f, 1.0 / 60);
    // No number, negative, zero and far too long: each is ignored, however often it comes.
    for (double frame : {std::nan(""), -1.0, 0.0, 5.0}) {
        for (int i = 0; i < 100; ++i) {
            EXPECT_FALSE(scale.frame(frame)) << frame;
        }
    }
    EXPECT_FLOAT_EQ(scale.scale(), 1.0f);
}
