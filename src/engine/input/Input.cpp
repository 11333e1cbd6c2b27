/*
 * Turns device reports into key states, named axes and a tilt reading that the game polls. When a
 * change is reported, the observer hears of it before the new value is stored. Events handed to
 * apply go through the same setters as live input, so they reach the observer too.
 */
#include "engine/input/Input.hpp"

#include <algorithm>

namespace engine {
namespace {

// Indexed by Key, so the order must match the enum. A name left out would leave a null pointer at
// the end, which key_from_name cannot compare.
constexpr std::array<const char*, static_cast<std::size_t>(Key::Count)> key_names = {
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "A",   "D",    "W", "S", "Space",
    "H",         "C",          "P",       "V",         "Z",   "X",    "Q", "E", "R",
    "T",         "Escape",     "Return",  "F11",       "Tab", "Back", "F3"};

} // namespace

std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < key_names.size(); ++i) {
        if (name == key_names[i]) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

const char* key_name(Key key) {
    return key_names[static_cast<std::size_t>(key)];
}

void Input::set_acceleration(const glm::vec3& reading) {
    // A tilt event carries the whole tilt state, so the two values that did not change are sent
    // along as they stand.
    if (observer_ && reading != acceleration_) {
        observer_(InputEvent::tilt_event(reading, tilt_sensor_, tilt_stand_in_));
    }
    acceleration_ = reading;
}

void Input::set_tilt_sensor(bool present) {
    if (observer_ && present != tilt_sensor_) {
        observer_(InputEvent::tilt_event(acceleration_, present, tilt_stand_in_));
    }
    tilt_sensor_ = present;
}

void Input::set_tilt_stand_in(bool stands_in) {
    if (observer_ && stands_in != tilt_stand_in_) {
        observer_(InputEvent::tilt_event(acceleration_, tilt_sensor_, stands_in));
    }
    tilt_stand_in_ = stands_in;
}

void Input::press(Key key) {
    // Key events are reported even when the key is already held, unlike axis and tilt values.
    if (observer_) {
        observer_(InputEvent::key_event(InputEvent::Kind::Press, static_cast<int>(key)));
    }
    auto& s = state(key);
    // A repeated press of a held key is not a new press. A press and release within one frame
    // leaves both marks set, so a quick tap is still seen.
    if (!s.held) {
        s.pressed = true;
    }
    s.held = true;
}

void Input::release(Key key) {
    if (observer_) {
        observer_(InputEvent::key_event(InputEvent::Kind::Release, static_cast<int>(key)));
    }
    auto& s = state(key);
    if (s.held) {
        s.released = true;
    }
    s.held = false;
}

float Input::get_axis(std::string_view name) const {
    float value = 0;
    auto held = [this](Key a, Key b) { return get_key(a) || get_key(b); };
    if (name == "Horizontal") {
        // Opposite keys cancel: RightArrow with A gives 1 - 1 = 0.
        value = (held(Key::RightArrow, Key::D) ? 1.0f : 0.0f) -
                (held(Key::LeftArrow, Key::A) ? 1.0f : 0.0f);
    } else if (name == "Vertical") {
        value = (held(Key::UpArrow, Key::W) ? 1.0f : 0.0f) -
                (held(Key::DownArrow, Key::S) ? 1.0f : 0.0f);
    } else if (name == "Jump") {
        value = get_key(Key::Space) ? 1.0f : 0.0f;
    }
    if (auto found = analogue_.find(name); found != analogue_.end()) {
        value += found->second;
    }
    // D held with a stick at 0.5 adds up to 1.5 and comes out as 1.
    return std::clamp(value, -1.0f, 1.0f);
}

void Input::set_analogue_axis(std::string_view name, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    // A new name starts at 0, so a first report of 0 is not passed to the observer.
    auto& slot = analogue_[std::string(name)];
    if (observer_ && slot != value) {
        observer_(InputEvent::axis_event(std::string(name), value));
    }
    slot = value;
}

void Input::apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    // The event holds a plain int, and one outside the enum would index past keys_.
    const bool known_key = event.key >= 0 && event.key < static_cast<int>(Key::Count);
    switch (event.kind) {
    case Kind::Press:
        if (known_key) {
            press(static_cast<Key>(event.key));
        }
        break;
    case Kind::Release:
        if (known_key) {
            release(static_cast<Key>(event.key));
        }
        break;
    case Kind::Axis:
        set_analogue_axis(event.axis, event.value);
        break;
    case Kind::Tilt:
        // Each setter reports its own change, so one event that alters all three values reaches
        // the observer as three.
        set_tilt_sensor(event.tilt_sensor);
        set_tilt_stand_in(event.tilt_stand_in);
        set_acceleration(event.tilt);
        break;
    default:
        break;
    }
}

void Input::end_frame(World&) {
    for (auto& s : keys_) {
        s.pressed = false;
        s.released = false;
    }
}

} // namespace engine
