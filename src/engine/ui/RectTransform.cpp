/*
 * Computes widget rectangles on demand from the anchors, pivot and offsets, with nothing cached.
 * screen_rect asks parent_rect for the enclosing rectangle and the scale, which recurses up the
 * hierarchy until a canvas or the root ends it, then applies layout_in. A change to an ancestor
 * therefore shows in the next call.
 */
#include "engine/ui/RectTransform.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Canvas.hpp"

namespace engine {

void RectTransform::fill_parent() {
    anchor_min = glm::vec2(0.0f);
    anchor_max = glm::vec2(1.0f);
    anchored_position = glm::vec2(0.0f);
    size_delta = glm::vec2(0.0f);
}

Canvas* RectTransform::canvas() const {
    return game_object().get_component_in_parent<Canvas>();
}

Rect RectTransform::layout_in(const Rect& parent, float scale) const {
    const glm::vec2 corner_min = parent.min + anchor_min * parent.size();
    const glm::vec2 corner_max = parent.min + anchor_max * parent.size();
    // The size is added to the span between the anchors, so with stretched anchors a negative
    // size_delta insets the widget. Example across x: parent 0..1000, anchors and pivot 0.5,
    // size_delta 100, anchored_position 20, scale 2 give size 200, pivot point 540 and a rectangle
    // from 440 to 640.
    const glm::vec2 size = (corner_max - corner_min) + size_delta * scale;
    const glm::vec2 reference = corner_min + (corner_max - corner_min) * pivot;
    const glm::vec2 pivot_point = reference + anchored_position * scale;
    const glm::vec2 min = pivot_point - size * pivot;
    return {min, min + size};
}

Rect RectTransform::parent_rect(float& scale) const {
    const Canvas* own = canvas();
    // Written before any return, since both callers read the scale whichever rectangle comes back.
    scale = own ? own->scale_factor() : 1.0f;
    const GameObject& self = game_object();
    if (auto* self_canvas = self.get_component<Canvas>()) {
        // The canvas itself covers the screen; its own anchors do not apply.
        return self_canvas->screen_rect();
    }
    // Ancestors with neither a canvas nor a RectTransform are skipped, so plain grouping objects
    // do not affect the layout.
    for (const GameObject* up = self.parent(); up; up = up->parent()) {
        if (auto* up_canvas = up->get_component<Canvas>()) {
            return up_canvas->screen_rect();
        }
        if (auto* up_rect = up->get_component<RectTransform>()) {
            return up_rect->screen_rect();
        }
    }
    return {glm::vec2(0.0f), Canvas::default_reference_resolution};
}

Rect RectTransform::screen_rect() const {
    float scale = 1.0f;
    const Rect parent = parent_rect(scale);
    if (game_object().get_component<Canvas>()) {
        return parent;
    }
    return layout_in(parent, scale);
}

glm::vec2 RectTransform::screen_position() const {
    const Rect rect = screen_rect();
    return rect.min + rect.size() * pivot;
}

void RectTransform::set_screen_position(glm::vec2 point) {
    float scale = 1.0f;
    // Called only for the scale; the rectangle is not needed here.
    parent_rect(scale);
    if (scale <= 0.0f) {
        return;
    }
    // The screen distance is divided by the scale because layout_in multiplies by it again: 30
    // pixels at scale 1.5 add 20 to anchored_position.
    anchored_position += (point - screen_position()) / scale;
}

void RectTransform::describe(TypeBuilder<RectTransform>& type) {
    type.field("anchor_min", &RectTransform::anchor_min)
        .field("anchor_max", &RectTransform::anchor_max)
        .field("pivot", &RectTransform::pivot)
        .field("anchored_position", &RectTransform::anchored_position)
        .field("size_delta", &RectTransform::size_delta);
}

} // namespace engine
