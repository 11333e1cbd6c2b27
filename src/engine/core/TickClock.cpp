#include "engine/core/TickClock.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Frames of exactly one tick must owe exactly one, whatever the rounding.
constexpr double tick_epsilon = 1e-9;
} // namespace

int TickClock::advance(double real_frame_time) {
    ++displayed_frames_;
    if (!std::isfinite(real_frame_time) || real_frame_time <= 0) {
        return 0;
    }
    owed_ += real_frame_time;
    auto owed_ticks = static_cast<long long>(std::floor((owed_ + tick_epsilon) / tick_time));
    if (owed_ticks > max_ticks_per_frame) {
        owed_ticks = max_ticks_per_frame;
        owed_ = 0;
    } else {
        owed_ = std::max(0.0, owed_ - static_cast<double>(owed_ticks) * tick_time);
    }
    ticks_ += static_cast<std::uint64_t>(owed_ticks);
    return static_cast<int>(owed_ticks);
}

} // namespace engine
