#pragma once

namespace game::bot {

enum class Press { None, Left, Right };

// How the steering buttons move the car sideways, as a driver learns it: a
// held button builds the steering value up, the other one reverses it three
// times as fast, letting go winds it back to straight. towards() picks the
// press that brings the car to a given x without sailing past it.
class SteeringControl {
public:
    SteeringControl(float force, float top_speed) : force(force), top_speed(top_speed) {}

    // The steering value one frame on under that press.
    float next_value(float value, Press press) const;
    // Metres the car still drifts sideways if both buttons are let go now.
    float drift_after_release(float value, float speed) const;
    Press towards(float x, float value, float target, float speed) const;
    // Sideways metres in one frame at that steering value and speed.
    float sideways(float value, float speed) const;

    static constexpr float frame = 1.0f / 60.0f;

private:
    static constexpr float max_rotation = 20.0f;
    float force;
    float top_speed;
};

} // namespace game::bot
