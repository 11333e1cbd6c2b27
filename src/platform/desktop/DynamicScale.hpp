#pragma once

namespace platform {

// The 3D view's render scale, following the frame time so the display's rate
// holds: it steps down while frames take longer than the target and back up
// while they are well within it, between a floor and the ceiling it started
// at. Decides at most once per `settle` seconds of frames, so one slow frame
// (a scene load) does not drop the picture and it does not flicker.
class DynamicScale {
public:
    static constexpr float step_down = 0.85f;
    static constexpr float step_up = 1.08f;
    static constexpr double settle = 0.5;

    DynamicScale(float ceiling, float floor, double target_frame_seconds);

    float scale() const { return scale_; }
    // Counts one displayed frame; returns true when the scale changed.
    bool frame(double seconds);

private:
    float ceiling_;
    float floor_;
    double target_;
    float scale_;
    double elapsed_ = 0;
    int frames_ = 0;
};

} // namespace platform
