#pragma once

#include "engine/core/System.hpp"
#include "engine/input/InputEvent.hpp"

#include <array>
#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Key {
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    D,
    W,
    S,
    Space,
    H,
    C,
    P,
    V,
    Z,
    X,
    Q,
    E,
    R,
    T,
    Escape,
    Return,
    F11,
    Tab,
    // The gamepad's B in menus: a key of its own, since B also honks in a run.
    Back,
    // Shows and hides the frame-rate readouts.
    F3,
    Count
};

std::optional<Key> key_from_name(std::string_view name);
const char* key_name(Key key);

// What the player's devices say this frame: the acceleration reading (in g),
// key states and named axes. Backends and scenarios feed it; "pressed this
// frame" and "released this frame" clear at the end of each frame.
class Input : public System {
public:
    const glm::vec3& acceleration() const { return acceleration_; }
    void set_acceleration(const glm::vec3& reading);
    // Whether the reading comes from a real accelerometer; without one the
    // backend makes it up from other devices (keys, a stick, the mouse).
    bool has_tilt_sensor() const { return tilt_sensor_; }
    void set_tilt_sensor(bool present);
    // Whether, without a sensor, other devices make the reading up; a touch
    // screen without a sensor (or without leave to read it) has none.
    bool tilt_stand_in() const { return tilt_stand_in_; }
    void set_tilt_stand_in(bool stands_in);
    // Whether tilting (or what stands in for it) can steer at all.
    bool can_tilt() const { return tilt_sensor_ || tilt_stand_in_; }

    void press(Key key);
    void release(Key key);
    bool get_key(Key key) const { return state(key).held; }
    bool get_key_down(Key key) const { return state(key).pressed; }
    bool get_key_up(Key key) const { return state(key).released; }

    // "Horizontal", "Vertical" and "Jump", from -1 to 1: keys plus any analogue
    // value a backend reports (a gamepad stick), clamped.
    float get_axis(std::string_view name) const;
    void set_analogue_axis(std::string_view name, float value);

    void end_frame(World&) override;

    // Sees every change a device makes, as it is made; a recorder listens here.
    // Readings that repeat the current one are not reported.
    using Observer = std::function<void(const InputEvent&)>;
    void set_observer(Observer observer) { observer_ = std::move(observer); }
    // Makes the change an event describes (Press, Release, Axis, Tilt).
    void apply(const InputEvent& event);

private:
    struct KeyState {
        bool held = false;
        bool pressed = false;
        bool released = false;
    };
    const KeyState& state(Key key) const { return keys_[static_cast<std::size_t>(key)]; }
    KeyState& state(Key key) { return keys_[static_cast<std::size_t>(key)]; }

    glm::vec3 acceleration_{0.0f, 0.0f, -1.0f};
    bool tilt_sensor_ = false;
    bool tilt_stand_in_ = true;
    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    std::map<std::string, float, std::less<>> analogue_;
    Observer observer_;
};

} // namespace engine
