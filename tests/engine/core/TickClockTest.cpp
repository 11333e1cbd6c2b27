/*
 * Feeds frame times to a clock and checks how many ticks of 1/60 s each call returns and what
 * fraction of a tick is carried over. The first test covers a second at several display rates, the
 * second covers long, empty and invalid frame times. The carried fraction links the calls, so each
 * case starts with a new clock.
 */
#include "engine/core/TickClock.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using engine::TickClock;

TEST(TickClock, OneSecondOfAnyDisplayRateOwesSixtyTicks) {
    struct Case {
        double frames_per_second;
        std::vector<int> first_frames; // ticks owed by the first few frames
    };
    // At 75 frames a second a frame is worth 0.8 tick, so the running sum is 0.8, 1.6, 2.4, 3.2,
    // 4.0, 4.8 and the whole ticks come as 0, 1, 1, 1, 1, 0. The fifth frame lands on a whole
    // tick, which rounding must not lose.
    const Case cases[] = {
        {30, {2, 2, 2}},
        {60, {1, 1, 1}},
        {75, {0, 1, 1, 1, 1, 0}},
        {144, {0, 0, 1, 0, 1, 0, 0}},
        {240, {0, 0, 0, 1, 0, 0, 0, 1}},
        {24, {2, 3, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames_per_second);
        TickClock clock;
        const double frame = 1.0 / c.frames_per_second;
        std::vector<int> first;
        int total = 0;
        const auto frames = static_cast<int>(c.frames_per_second);
        for (int i = 0; i < frames; ++i) {
            const int ticks = clock.advance(frame);
            if (first.size() < c.first_frames.size()) {
                first.push_back(ticks);
            }
            EXPECT_GE(clock.fraction(), 0.0f);
            EXPECT_LT(clock.fraction(), 1.0f);
            total += ticks;
        }
        EXPECT_EQ(first, c.first_frames);
        EXPECT_EQ(total, 60);
        EXPECT_EQ(clock.ticks(), 60u);
        EXPECT_EQ(clock.displayed_frames(), static_cast<std::uint64_t>(frames));
        EXPECT_NEAR(clock.fraction(), 0.0f, 1e-6f) << "a whole second leaves nothing owed";
    }
}

TEST(TickClock, ASlowFrameCatchesUpAndAStallIsLetGo) {
    struct Case {
        double frame_time;
        int ticks;
        float fraction;
    };
    // 0.025 s is 1.5 ticks: one runs and a half stays. 5 s would be 300 ticks but is cut to the 20
    // of a third of a second. Zero, negative, NaN and infinite times add nothing.
    const Case cases[] = {
        {0.1, 6, 0.0f},        // a slow frame: the game keeps its pace
        {0.025, 1, 0.5f},      // half a tick left over, for the renderer's blend
        {1.0 / 3.0, 20, 0.0f}, // the most a frame catches up
        {5.0, 20, 0.0f},       // a stall: the rest is let go, not owed
        {0.0, 0, 0.0f},
        {-1.0, 0, 0.0f},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0.0f},
        {std::numeric_limits<double>::infinity(), 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame_time);
        TickClock clock;
        EXPECT_EQ(clock.advance(c.frame_time), c.ticks);
        EXPECT_NEAR(clock.fraction(), c.fraction, 1e-4f);
        // One more tick's time must give exactly one tick. Ticks still owed after a stall would
        // give more, and a NaN kept in the clock would spoil this sum.
        EXPECT_EQ(clock.advance(1.0 / 60.0), 1) << "and then on as before";
    }
}
