#pragma once

#include <cstdint>

namespace engine {

// Turns the real time of displayed frames into ticks of the rules at a fixed
// 60 Hz. A displayed frame owes as many ticks as the real time it adds (none
// when the display runs faster than the rules); a stall owes at most a third
// of a second of them and the rest is let go, so a hitch slows the game once
// instead of spiralling into ever longer frames.
class TickClock {
public:
    static constexpr double tick_time = 1.0 / 60.0;
    static constexpr int max_ticks_per_frame = 20;

    // Adds a displayed frame of the given real duration; the ticks it owes.
    int advance(double real_frame_time);
    // How far real time has run into the next tick, from 0 up to (not) 1:
    // the renderer's blend between the last two ticks.
    float fraction() const { return static_cast<float>(owed_ / tick_time); }
    std::uint64_t displayed_frames() const { return displayed_frames_; }
    std::uint64_t ticks() const { return ticks_; }

private:
    double owed_ = 0;
    std::uint64_t displayed_frames_ = 0;
    std::uint64_t ticks_ = 0;
};

} // namespace engine
