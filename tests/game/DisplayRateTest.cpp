/*
 * Drives the same six seconds at 30, 60 and 144 displayed frames a second and requires identical
 * results, so that the simulation depends on its fixed ticks and not on the display. The fixture
 * test compares samples taken every half second, while the scenario test compares the end state of
 * three runs played from a file. Both also ask for a speed above 90, since cars that stood still
 * would agree at any rate.
 */
#include "engine/input/Input.hpp"
#include "support/RunFixture.hpp"
#include "support/ScenarioFile.hpp"

#include <glm/vec3.hpp>
#include <vector>

using testing_support::RunFixture;
using testing_support::StartWith;

namespace {

struct Sample {
    float speed;
    float score;
    glm::vec3 position;
    std::uint64_t ticks;
    // Exact comparison of the floats, with no tolerance: the same ticks with the same input must
    // give the same bits, and a small drift is already a failure.
    bool operator==(const Sample&) const = default;
};

// Lets the test framework print readable samples when two traces differ.
std::ostream& operator<<(std::ostream& out, const Sample& s) {
    return out << "{speed " << s.speed << ", score " << s.score << ", at " << s.position.x << " "
               << s.position.y << " " << s.position.z << ", tick " << s.ticks << "}";
}

class DisplayRate : public RunFixture {
protected:
    // Six seconds of holding the pedal on an empty road, every half second.
    std::vector<Sample> accelerate_for_six_seconds(double frames_per_second) {
        start({{"mode", "one-way"}}, StartWith{1.0 / frames_per_second, {}});
        empty_road();
        // Pressed before any tick: the first tick hears it, at any display rate.
        platform->input().press(engine::Key::UpArrow);
        std::vector<Sample> trace;
        for (int half_second = 0; half_second < 12; ++half_second) {
            seconds(0.5);
            trace.push_back(
                {run()._speed, run().score, car().position(), world().time().frame_count});
        }
        return trace;
    }
};

TEST_F(DisplayRate, SixSecondsOfAcceleratingTraceTheSameAtThirtySixtyAnd144FramesASecond) {
    const auto at_60 = accelerate_for_six_seconds(60);
    // Six seconds at 60 ticks. At 30 frames a second that means two ticks a frame, and at 144 some
    // frames without one.
    ASSERT_EQ(at_60.back().ticks, 360u);
    EXPECT_GT(at_60.back().speed, 90.0f) << "the pedal was held";
    for (const double rate : {30.0, 144.0}) {
        EXPECT_EQ(accelerate_for_six_seconds(rate), at_60) << rate << " frames a second";
    }
}

} // namespace

TEST(DisplayRateScenario, EndsAtTheSameSpeedAndPlaceAtThirtySixtyAnd144FramesASecond) {
    const auto lines = testing_support::play_scenario_file("accelerate_at_display_rates.scenario");
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const auto& speed = lines[2 * run];
        const auto& place = lines[2 * run + 1];
        // The frame number runs on through the file's three runs: 360, 720, 1080. Each run leaves
        // two lines, the speed first and then the place.
        EXPECT_EQ(speed["frame"], 360 * (run + 1)) << "360 ticks each";
        EXPECT_EQ(speed["fields"], lines[0]["fields"]);
        EXPECT_EQ(place["fields"], lines[1]["fields"]);
    }
    EXPECT_GT(lines[0]["fields"]["_speed"].get<float>(), 90.0f);
}
