#include "engine/input/Input.hpp"

#include <algorithm>

namespace engine {
namespace {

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

void Input::press(Key key) {
    auto& s = state(key);
    if (!s.held) {
        s.pressed = true;
    }
    s.held = true;
}

void Input::release(Key key) {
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
    return std::clamp(value, -1.0f, 1.0f);
}

void Input::set_analogue_axis(std::string_view name, float value) {
    analogue_[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::end_frame(World&) {
    for (auto& s : keys_) {
        s.pressed = false;
        s.released = false;
    }
}

} // namespace engine
