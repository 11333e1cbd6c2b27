#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace game {

// Scene wiring may leave a widget out; the rules then skip it.
inline void show(const engine::Handle<engine::GameObject>& object, bool visible) {
    if (object) {
        object->set_active(visible);
    }
}

inline void write(const engine::Handle<engine::Text>& label, std::string text) {
    if (label) {
        label->set_text(std::move(text));
    }
}

} // namespace game

namespace game {

// For inspection: what a label shows and whether a panel is up.
inline std::string label_text(const engine::Handle<engine::Text>& label) {
    return label ? label->text : std::string();
}

inline bool is_shown(const engine::Handle<engine::GameObject>& object) {
    return object && object->active_in_hierarchy();
}

} // namespace game
