#include "platform/desktop/DynamicScale.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

DynamicScale::DynamicScale(float ceiling, float floor, double target_frame_seconds)
    : ceiling_(std::clamp(ceiling, 0.1f, 1.0f)), floor_(std::clamp(floor, 0.1f, ceiling_)),
      target_(target_frame_seconds > 0 ? target_frame_seconds : 1.0 / 60.0), scale_(ceiling_) {}

bool DynamicScale::frame(double seconds) {
    // A frame that is no number, or longer than a second (the page was hidden), says nothing.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 1.0) {
        return false;
    }
    elapsed_ += seconds;
    ++frames_;
    if (elapsed_ < settle) {
        return false;
    }
    const double average = elapsed_ / frames_;
    elapsed_ = 0;
    frames_ = 0;
    const float before = scale_;
    if (average > target_ * 1.2) {
        scale_ = std::max(floor_, scale_ * step_down);
    } else if (average < target_ * 0.9) {
        scale_ = std::min(ceiling_, scale_ * step_up);
    }
    return scale_ != before;
}

} // namespace platform
