#pragma once

#include "engine/core/Handle.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/PointerRouter.hpp"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <optional>

namespace engine {
class World;
class Canvas;
} // namespace engine

namespace platform {

// Turns SDL's events into what the game reads. Mouse and touches go to the
// canvases as pointers (the mouse is pointer 0, each finger its own id from
// 1), keys into engine::Input. A gamepad drives the same keys (stick or d-pad
// steer, right trigger accelerates, left trigger brakes, A boosts, B honks,
// Y changes the camera, Start pauses) and the "Horizontal" and "Vertical"
// axes. In menus the d-pad moves the focus through the arrows, A presses
// through Space and B goes back through its own Back key. A key held by two
// devices goes up only when both let go.
//
// Tilt: a real accelerometer when SDL has one; otherwise the left stick, the
// steering keys held (full tilt to their side), or failing those the mouse's
// horizontal position across the window, stands in, with a dead zone around
// the middle.
class InputRouter {
public:
    static constexpr float stick_dead_zone = 0.15f;
    static constexpr float mouse_dead_zone = 0.12f;
    static constexpr float full_tilt = 0.5f; // in g, where the car steers hardest

    explicit InputRouter(engine::Input& input);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    void open_devices();
    // Screen points in drawable pixels from the bottom left. `tap` sees a
    // pointer first (a sponsor card over the game) and returns true to keep it.
    void handle(const SDL_Event& event, engine::World& world, glm::vec2 window_size,
                glm::vec2 drawable_size, const std::function<bool(glm::vec2)>& tap = {});
    // Once a frame, before the world steps: the tilt reading.
    void update_tilt(glm::vec2 window_size, bool mouse_in_window);
    // Lets go of every key and pointer (focus lost, scene change).
    void release_all(engine::World& world);

    // -1..1 with the dead zone cut out and the rest stretched back to full range.
    static float apply_dead_zone(float value, float dead_zone);
    static std::optional<engine::Key> key_of(SDL_Scancode code);
    bool has_accelerometer() const { return sensor_ != nullptr || outside_sensor_; }
    // A reading in g from an accelerometer that SDL does not know (a browser's
    // motion events); from the first one on, tilt comes from these alone.
    void set_accelerometer_reading(glm::vec3 reading);
    // Whether keys, a stick or the mouse stand in for a missing sensor; a
    // phone's touch screen has none of them, and steers by its buttons.
    void set_stand_in(bool stands_in) { stand_in_ = stands_in; }
    // A browser's motion reading (acceleration with gravity in m/s^2 along the
    // device's natural axes, the screen turned `screen_angle` degrees) as the
    // engine reads it: in g along the screen's axes, -1 on z lying face up.
    static glm::vec3 from_browser_motion(glm::vec3 metres_per_second2, int screen_angle);
    engine::PointerRouter& pointers() { return pointers_; }

    enum Source : std::uint8_t {
        Keyboard = 1,
        PadButton = 2,
        PadStick = 4,
        PadHat = 8,
        PadTrigger = 16
    };
    // Holds or lets go of a key for one source.
    void set_key(engine::Key key, Source source, bool down);

private:
    void pointer(int id, glm::vec2 at, int phase, engine::World& world,
                 const std::function<bool(glm::vec2)>& tap);
    void pad_axis(const SDL_ControllerAxisEvent& axis);
    void pad_button(const SDL_ControllerButtonEvent& button);

    engine::Input& input_;
    std::array<std::uint8_t, static_cast<std::size_t>(engine::Key::Count)> held_{};
    engine::PointerRouter pointers_;
    std::map<SDL_FingerID, int> finger_ids_;
    SDL_GameController* pad_ = nullptr;
    SDL_Sensor* sensor_ = nullptr;
    float stick_x_ = 0;
    float left_trigger_ = 0;
    float right_trigger_ = 0;
    glm::vec3 sensor_reading_{0.0f, 0.0f, -1.0f};
    bool outside_sensor_ = false;
    bool stand_in_ = true;
    float mouse_x_ = 0.5f;
};

} // namespace platform
