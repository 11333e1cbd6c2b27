#pragma once

#include "engine/core/Component.hpp"
#include "engine/ui/Rect.hpp"

#include <glm/vec2.hpp>

namespace engine {

class Canvas;

// Places a widget inside its parent's rectangle. The anchors are fractions
// (0..1) of the parent rectangle; when they coincide the widget keeps its
// size, when they differ it stretches with the parent. Offsets and sizes are
// in reference pixels (1280x720) and grow with the screen height (with the
// width on a screen narrower than 16:9), so a layout made for 720p keeps its
// proportions at 1080p and only the anchors react to a wider or a taller
// screen.
//
// The object's transform position is not used: widgets live in screen space,
// so move them with anchored_position or set_screen_position.
class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform)
public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchored_position{0.0f};
    glm::vec2 size_delta{100.0f};

    // Stretches over the whole parent rectangle.
    void fill_parent();
    void set_anchors(glm::vec2 min, glm::vec2 max) {
        anchor_min = min;
        anchor_max = max;
    }

    // The canvas this widget is laid out on; null outside any canvas.
    Canvas* canvas() const;
    Rect screen_rect() const;
    // Moves the widget so that its pivot lands on this screen point.
    void set_screen_position(glm::vec2 point);
    glm::vec2 screen_position() const;

    // The rectangle of this widget inside a parent rectangle at this scale.
    Rect layout_in(const Rect& parent, float scale) const;

    static void describe(TypeBuilder<RectTransform>& type);

private:
    Rect parent_rect(float& scale) const;
};

} // namespace engine
