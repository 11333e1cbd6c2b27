#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <utility>

namespace engine {

enum class Key;

// One thing the player's devices told the game, as it reached the engine:
// a key, an analogue axis, the tilt reading, a pointer on the canvases, the
// screen's size, or the window losing focus. Recordings are made of these.
struct InputEvent {
    enum class Kind : std::uint8_t {
        Press = 1,
        Release,
        Axis,
        Tilt,
        PointerDown,
        PointerMove,
        PointerUp,
        CancelPointers,
        ScreenSize,
        FocusLost,
    };

    Kind kind = Kind::Press;
    int key = 0;      // Press, Release: the engine::Key
    std::string axis; // Axis: its name
    float value = 0;  // Axis
    glm::vec3 tilt{0.0f, 0.0f, -1.0f};
    bool tilt_sensor = false;  // Tilt: a real accelerometer
    bool tilt_stand_in = true; // Tilt: without one, other devices stand in
    int pointer = 0;           // Pointer*: 0 the mouse, fingers from 1
    glm::vec2 at{0.0f};        // Pointer*: drawable pixels from the bottom left; ScreenSize

    bool operator==(const InputEvent&) const = default;

    static InputEvent of(Kind kind) {
        InputEvent event;
        event.kind = kind;
        return event;
    }
    static InputEvent key_event(Kind kind, int key) {
        auto event = of(kind);
        event.key = key;
        return event;
    }
    static InputEvent axis_event(std::string name, float value) {
        auto event = of(Kind::Axis);
        event.axis = std::move(name);
        event.value = value;
        return event;
    }
    static InputEvent tilt_event(glm::vec3 reading, bool sensor, bool stand_in = true) {
        auto event = of(Kind::Tilt);
        event.tilt = reading;
        event.tilt_sensor = sensor;
        event.tilt_stand_in = stand_in;
        return event;
    }
    static InputEvent pointer_event(Kind kind, int id, glm::vec2 at) {
        auto event = of(kind);
        event.pointer = id;
        event.at = at;
        return event;
    }
    static InputEvent screen_event(glm::vec2 size) {
        auto event = of(Kind::ScreenSize);
        event.at = size;
        return event;
    }
};

} // namespace engine
