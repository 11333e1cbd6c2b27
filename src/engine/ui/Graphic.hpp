#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec4.hpp>

namespace engine {

// Something a canvas draws: a colour and whether touches stop on it. A
// disabled graphic is neither drawn nor touched.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    // A touch target takes touches at its rectangle: it hands them to the
    // control it belongs to, or swallows them when it belongs to none (a
    // panel's background keeps touches from the widgets behind it).
    bool touch_target = true;

    bool accepts_touch() const { return touch_target && enabled(); }
};

} // namespace engine
