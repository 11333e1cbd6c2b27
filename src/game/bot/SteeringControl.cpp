#include "game/bot/SteeringControl.hpp"

#include <cmath>

namespace game::bot {
namespace {

// Close enough to the line the driver wants to hold.
constexpr float on_line = 0.12f;

} // namespace

float SteeringControl::next_value(float value, Press press) const {
    if (press == Press::Left) {
        if (value > 0) {
            return value - 0.3f * force;
        }
        return value > -max_rotation ? value - 0.1f * force : value;
    }
    if (press == Press::Right) {
        if (value < 0) {
            return value + 0.3f * force;
        }
        return value < max_rotation ? value + 0.1f * force : value;
    }
    if (value < -0.2f * force) {
        return value + 0.25f * force;
    }
    if (value > 0.2f * force) {
        return value - 0.25f * force;
    }
    return 0;
}

float SteeringControl::sideways(float value, float speed) const {
    return value * speed / top_speed * frame;
}

float SteeringControl::drift_after_release(float value, float speed) const {
    float metres = 0;
    // The value reaches 0 within max_rotation / (0.25 force) frames.
    for (int i = 0; i < 200 && value != 0; ++i) {
        value = next_value(value, Press::None);
        metres += sideways(value, speed);
    }
    return metres;
}

Press SteeringControl::towards(float x, float value, float target, float speed) const {
    const float error = target - x;
    const Press toward = error < 0 ? Press::Left : Press::Right;
    const float side = error < 0 ? -1.0f : 1.0f;
    if (std::fabs(error) < on_line) {
        return Press::None;
    }
    if (value * side < 0) {
        return toward; // drifting the wrong way: steer back at once
    }
    // One more frame of the button, then letting go: does the car stop in time?
    const float pressed = next_value(value, toward);
    const float reach = side * (sideways(pressed, speed) + drift_after_release(pressed, speed));
    return reach <= std::fabs(error) + on_line ? toward : Press::None;
}

} // namespace game::bot
