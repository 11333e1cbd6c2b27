/*
 * Converts both ways between a scrollbar's value and its handle's place: value_at() turns a
 * pointer position into a value, handle_rect() turns the value into a rectangle, and both derive
 * the handle's length from handle_size_.
 */
#include "engine/ui/Scrollbar.hpp"

#include <algorithm>

namespace engine {

void Scrollbar::set_handle_size(float size) {
    handle_size_ = std::clamp(size, 0.0f, 1.0f);
}

namespace {

bool is_horizontal(SlideDirection direction) {
    return direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft;
}

bool is_reversed(SlideDirection direction) {
    return direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom;
}

} // namespace

float Scrollbar::value_at(const Rect& rect, glm::vec2 point) const {
    const float length = is_horizontal(direction) ? rect.width() : rect.height();
    // Half the handle's length, because its centre can come no closer than that to either end of
    // the bar.
    return fraction_along(rect, point, length * handle_size_ * 0.5f);
}

Rect Scrollbar::handle_rect(const Rect& bar) const {
    const int axis = is_horizontal(direction) ? 0 : 1;
    const float length = bar.size()[axis];
    const float handle = length * handle_size_;
    float fraction = normalized_value();
    if (is_reversed(direction)) {
        fraction = 1.0f - fraction;
    }
    Rect result = bar;
    // The handle travels only the length it leaves uncovered: on a bar of 100 with size 0.2 and
    // value 0.25 it starts 80 * 0.25 = 20 in, or 60 when reversed.
    result.min[axis] = bar.min[axis] + (length - handle) * fraction;
    result.max[axis] = result.min[axis] + handle;
    return result;
}

void Scrollbar::describe(TypeBuilder<Scrollbar>& type) {
    type.method("set_value", static_cast<void (Scrollbar::*)(float)>(&Scrollbar::set_value))
        .property("value", [](const Scrollbar& bar) { return bar.value(); })
        .property("handle_size", [](const Scrollbar& bar) { return bar.handle_size(); });
}

} // namespace engine
