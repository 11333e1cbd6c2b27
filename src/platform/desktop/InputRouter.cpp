/*
 * Funnels SDL events from keyboard, mouse, touch, gamepad and sensor into one engine::Input and
 * one pointer router. handle() sorts each event. Key changes from every device meet in set_key(),
 * which merges them per key in held_ and tells the engine only about the first press and the last
 * release, while mouse and fingers go through pointer(). Stick, mouse and sensor positions are
 * also stored as they arrive, and update_tilt() turns the latest of them into an acceleration once
 * a frame, so events should be handled before it runs.
 */
#include "platform/desktop/InputRouter.hpp"

#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

namespace platform {

using engine::Key;

namespace {
// Unscoped, so the values convert to the plain int that pointer() takes; the header cannot name
// this file-local type.
enum Phase { Down, Move, Up };
} // namespace

InputRouter::InputRouter(engine::Input& input) : input_(input) {}

// The router owns both handles, so it must be destroyed while SDL is still running.
InputRouter::~InputRouter() {
    if (pad_) {
        SDL_GameControllerClose(pad_);
    }
    if (sensor_) {
        SDL_SensorClose(sensor_);
    }
}

// Takes the first pad and the first accelerometer that open. The null checks in the loop
// conditions move on to the next device when an open fails, and make a second call keep what is
// already open.
void InputRouter::open_devices() {
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
        if (SDL_IsGameController(i)) {
            pad_ = SDL_GameControllerOpen(i);
        }
    }
    for (int i = 0; i < SDL_NumSensors() && !sensor_; ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            sensor_ = SDL_SensorOpen(i);
        }
    }
}

float InputRouter::apply_dead_zone(float value, float dead_zone) {
    // A NaN would pass through clamp and reach the steering, so anything not finite counts as
    // centred.
    if (!std::isfinite(value)) {
        return 0.0f;
    }
    value = std::clamp(value, -1.0f, 1.0f);
    const float magnitude = std::abs(value);
    if (magnitude <= dead_zone) {
        return 0.0f;
    }
    // Subtracting the dead zone first makes the output start from 0 at its rim instead of jumping.
    // With a dead zone of 0.15, an input of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and 1 still
    // gives 1.
    return std::copysign((magnitude - dead_zone) / (1.0f - dead_zone), value);
}

// Scancodes name physical positions, so W, A, S and D keep their places on other keyboard layouts.
// Keys without a mapping give nullopt, which handle() ignores.
std::optional<Key> InputRouter::key_of(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_LEFT:
        return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
        return Key::RightArrow;
    case SDL_SCANCODE_UP:
        return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
        return Key::DownArrow;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_D:
        return Key::D;
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_H:
        return Key::H;
    case SDL_SCANCODE_C:
        return Key::C;
    case SDL_SCANCODE_P:
        return Key::P;
    case SDL_SCANCODE_V:
        return Key::V;
    case SDL_SCANCODE_Z:
        return Key::Z;
    case SDL_SCANCODE_X:
        return Key::X;
    case SDL_SCANCODE_Q:
        return Key::Q;
    case SDL_SCANCODE_E:
        return Key::E;
    case SDL_SCANCODE_R:
        return Key::R;
    case SDL_SCANCODE_T:
        return Key::T;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Return;
    case SDL_SCANCODE_F11:
        return Key::F11;
    case SDL_SCANCODE_F3:
        return Key::F3;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    default:
        return std::nullopt;
    }
}

// Each source owns one bit of the key's mask. Space held by the keyboard (1) and then by a pad
// button (2) makes 3; letting go of the keyboard leaves 2 and the key stays down, and only
// reaching 0 releases it. Repeating a state changes nothing, which lets pad_axis() call this on
// every motion event.
void InputRouter::set_key(Key key, Source source, bool down) {
    auto& mask = held_[static_cast<std::size_t>(key)];
    const std::uint8_t before = mask;
    mask =
        down ? static_cast<std::uint8_t>(mask | source) : static_cast<std::uint8_t>(mask & ~source);
    if (before == 0 && mask != 0) {
        input_.press(key);
    } else if (before != 0 && mask == 0) {
        input_.release(key);
    }
}

void InputRouter::pointer(int id, glm::vec2 at, int phase, engine::World& world,
                          const std::function<bool(glm::vec2)>& tap) {
    // Only a press is offered to `tap`; when it is kept, the canvases never see that press.
    if (phase == Down && tap && tap(at)) {
        return;
    }
    const auto routed = phase == Down   ? engine::PointerRouter::Phase::Down
                        : phase == Move ? engine::PointerRouter::Phase::Move
                                        : engine::PointerRouter::Phase::Up;
    pointers_.pointer(world, id, at, routed);
}

void InputRouter::pad_axis(const SDL_ControllerAxisEvent& axis) {
    // SDL's axes run from -32768 to 32767, so full left comes out a hair below -1; the clamps
    // further on take care of it.
    const float value = static_cast<float>(axis.value) / 32767.0f;
    switch (axis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: {
        stick_x_ = apply_dead_zone(value, stick_dead_zone);
        input_.set_analogue_axis("Horizontal", stick_x_);
        // Hysteresis, so a stick resting near the threshold does not chatter.
        const bool left = held_[static_cast<std::size_t>(Key::LeftArrow)] & PadStick;
        const bool right = held_[static_cast<std::size_t>(Key::RightArrow)] & PadStick;
        // The thresholds apply after the dead zone is cut out: 0.45 is reached at a raw deflection
        // of about 0.53, and the key holds until the stick falls back to about 0.41.
        set_key(Key::LeftArrow, PadStick, stick_x_ < (left ? -0.3f : -0.45f));
        set_key(Key::RightArrow, PadStick, stick_x_ > (right ? 0.3f : 0.45f));
        break;
    }
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        left_trigger_ = std::clamp(value, 0.0f, 1.0f);
        set_key(Key::DownArrow, PadTrigger, left_trigger_ > 0.25f);
        // Both triggers share one axis, so each event recomputes it from both stored values: right
        // at 1 and left at 0.4 give 0.6, while both arrow keys count as held.
        input_.set_analogue_axis("Vertical", right_trigger_ - left_trigger_);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        right_trigger_ = std::clamp(value, 0.0f, 1.0f);
        set_key(Key::UpArrow, PadTrigger, right_trigger_ > 0.25f);
        input_.set_analogue_axis("Vertical", right_trigger_ - left_trigger_);
        break;
    default:
        break;
    }
}

void InputRouter::pad_button(const SDL_ControllerButtonEvent& button) {
    const bool down = button.state == SDL_PRESSED;
    switch (button.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        // The d-pad has its own bit, apart from the stick's, so letting go of one does not drop an
        // arrow the other still holds.
        set_key(Key::LeftArrow, PadHat, down);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        set_key(Key::RightArrow, PadHat, down);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        set_key(Key::UpArrow, PadHat, down);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        set_key(Key::DownArrow, PadHat, down);
        break;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        set_key(Key::Space, PadButton, down);
        break;
    case SDL_CONTROLLER_BUTTON_B:
        // Honks in a run, goes back in a menu; each reads only its own key.
        set_key(Key::H, PadButton, down);
        set_key(Key::Back, PadButton, down);
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        set_key(Key::H, PadButton, down);
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        set_key(Key::C, PadButton, down);
        break;
    case SDL_CONTROLLER_BUTTON_START:
        set_key(Key::P, PadButton, down);
        break;
    case SDL_CONTROLLER_BUTTON_BACK:
        set_key(Key::Escape, PadButton, down);
        break;
    default:
        break;
    }
}

void InputRouter::handle(const SDL_Event& event, engine::World& world, glm::vec2 window_size,
                         glm::vec2 drawable_size, const std::function<bool(glm::vec2)>& tap) {
    // Mouse events come in window units with y down. With a 1280x720 window drawn at 2560x1440 the
    // ratio is 2, and a click at (100, 20) becomes (200, 1400). A window without area uses 1 to
    // avoid dividing by zero.
    const glm::vec2 ratio =
        window_size.x > 0 && window_size.y > 0 ? drawable_size / window_size : glm::vec2(1.0f);
    auto from_window = [&](float x, float y) {
        return glm::vec2(x * ratio.x, (window_size.y - y) * ratio.y);
    };
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A repeat arriving after release_all() would otherwise press a key again that was just
        // let go.
        if (event.key.repeat == 0) {
            if (auto key = key_of(event.key.keysym.scancode)) {
                set_key(*key, Keyboard, event.type == SDL_KEYDOWN);
            }
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also makes mouse events out of touches; letting them through would deliver a finger
        // twice, as pointer 0 and under its own id.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            pointer(
                0,
                from_window(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                event.type == SDL_MOUSEBUTTONDOWN ? Down : Up, world, tap);
        }
        break;
    case SDL_MOUSEMOTION:
        if (window_size.x > 0) {
            // Kept as a share of the window's width, 0 to 1, for update_tilt().
            mouse_x_ = static_cast<float>(event.motion.x) / window_size.x;
        }
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            pointer(
                0,
                from_window(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
                Move, world, tap);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int id = 0;
        // SDL's finger ids are arbitrary, so each finger gets a small number, one above the
        // highest in use. If 1 and 2 are down and 1 lifts, the next finger becomes 3; once all are
        // up, counting starts again at 1.
        if (auto known = finger_ids_.find(event.tfinger.fingerId); known != finger_ids_.end()) {
            id = known->second;
        } else {
            id = 1;
            for (const auto& [finger, used] : finger_ids_) {
                id = std::max(id, used + 1);
            }
            finger_ids_[event.tfinger.fingerId] = id;
        }
        // Touch positions are already shares of the window from 0 to 1, so they scale by the
        // drawable size directly, with y flipped.
        const glm::vec2 at(event.tfinger.x * drawable_size.x,
                           (1.0f - event.tfinger.y) * drawable_size.y);
        const int phase = event.type == SDL_FINGERDOWN ? Down
                          : event.type == SDL_FINGERUP ? Up
                                                       : Move;
        pointer(id, at, phase, world, tap);
        if (phase == Up) {
            finger_ids_.erase(event.tfinger.fingerId);
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) {
            // Here `which` is a device index, but in the removal event below it is an instance id,
            // hence the different handling. Further pads are ignored while one is open.
            pad_ = SDL_GameControllerOpen(event.cdevice.which);
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == event.cdevice.which) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
            // A pad that is gone sends no releases, so its state is undone here. Only the pad's
            // bits are cleared, leaving keys held on the keyboard down, and a stale trigger value
            // would otherwise skew the next pad's "Vertical" axis.
            stick_x_ = left_trigger_ = right_trigger_ = 0;
            for (std::size_t k = 0; k < held_.size(); ++k) {
                for (Source s : {PadButton, PadStick, PadHat, PadTrigger}) {
                    set_key(static_cast<Key>(k), s, false);
                }
            }
            input_.set_analogue_axis("Horizontal", 0);
            input_.set_analogue_axis("Vertical", 0);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        pad_axis(event.caxis);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        pad_button(event.cbutton);
        break;
    case SDL_SENSORUPDATE:
        if (sensor_ && event.sensor.which == SDL_SensorGetInstanceID(sensor_)) {
            sensor_reading_ =
                glm::vec3(event.sensor.data[0], event.sensor.data[1], event.sensor.data[2]) /
                SDL_STANDARD_GRAVITY;
        }
        break;
    default:
        break;
    }
}

void InputRouter::set_accelerometer_reading(glm::vec3 reading) {
    // Nothing lowers this flag again, so between readings update_tilt() keeps passing on the last
    // one.
    outside_sensor_ = true;
    sensor_reading_ = reading;
}

glm::vec3 InputRouter::from_browser_motion(glm::vec3 metres_per_second2, int screen_angle) {
    // The browser reports the push that holds the device up, the engine the
    // pull of gravity: opposite signs. A turned screen turns its axes with it.
    const float turn = glm::radians(static_cast<float>(screen_angle));
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const glm::vec3 device = -metres_per_second2 / SDL_STANDARD_GRAVITY;
    // Rotates x and y by the screen angle; z is unaffected. A device upright in its natural
    // position reads +1 g on y, which becomes (0, -1, 0) after the sign change, and with a screen
    // angle of 90 gives (1, 0, 0).
    return {c * device.x - s * device.y, s * device.x + c * device.y, device.z};
}

void InputRouter::update_tilt(glm::vec2 window_size, bool mouse_in_window) {
    input_.set_tilt_sensor(has_accelerometer());
    input_.set_tilt_stand_in(stand_in_);
    if (has_accelerometer()) {
        input_.set_acceleration(sensor_reading_);
        return;
    }
    if (!stand_in_) {
        input_.set_acceleration({0.0f, 0.0f, -1.0f});
        return;
    }
    // Asks the engine rather than the keyboard, so arrows held by the d-pad steer too. Opposite
    // keys cancel to 0 and leave the choice to the mouse.
    const auto held = [this](Key a, Key b) { return input_.get_key(a) || input_.get_key(b); };
    const float keys = (held(Key::RightArrow, Key::D) ? 1.0f : 0.0f) -
                       (held(Key::LeftArrow, Key::A) ? 1.0f : 0.0f);
    float tilt = 0;
    // The stick comes before the keys because it also holds an arrow once pushed far enough: at
    // 0.5 it tilts 0.25 g, where the key branch would jump to the full 0.5 g.
    if (pad_ && stick_x_ != 0) {
        tilt = stick_x_ * full_tilt;
    } else if (keys != 0) {
        tilt = keys * full_tilt;
    } else if (mouse_in_window && window_size.x > 0) {
        // Maps the window's width to -1..1 around its middle: a mouse at 0.78 gives 0.56, then 0.5
        // past the dead zone, so 0.25 g.
        tilt = apply_dead_zone(mouse_x_ * 2.0f - 1.0f, mouse_dead_zone) * full_tilt;
    }
    input_.set_acceleration({tilt, 0.0f, -1.0f});
}

void InputRouter::release_all(engine::World& world) {
    for (std::size_t k = 0; k < held_.size(); ++k) {
        if (held_[k]) {
            // Clears every source's bit at once, so the real key-up that may follow finds an empty
            // mask and does not release the key a second time.
            held_[k] = 0;
            input_.release(static_cast<Key>(k));
        }
    }
    pointers_.cancel_all(world);
    finger_ids_.clear();
}

} // namespace platform
