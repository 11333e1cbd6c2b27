#pragma once

#include <cstdint>

namespace engine {

// The clock as components see it. The rules run in ticks of a fixed real
// length (see TickClock); game time runs at the time scale; real time never
// stops and, like everything the rules see, advances tick by tick. Only the
// displayed-frame fields follow the display, for frame-rate readouts.
struct Time {
    static constexpr double fixed_step = 0.02;
    static constexpr double max_frame_time = 1.0 / 3.0;

    float delta_time = 0;          // scaled; the fixed step inside fixed updates
    float unscaled_delta_time = 0; // real time of the tick
    float smooth_delta_time = 0;   // running average of the scaled tick time
    float fixed_delta_time = static_cast<float>(fixed_step);
    float time_scale = 1;
    double time = 0; // game seconds since start-up
    double realtime_since_startup = 0;
    std::uint64_t frame_count = 0; // ticks so far
    bool in_fixed_step = false;
    float display_delta_time = 0; // real time of the displayed frame
    std::uint64_t displayed_frame_count = 0;
};

} // namespace engine
