/*
 * Keeps a value inside a range and converts between it, a 0..1 fraction and a point on the
 * control's rectangle. Changes go through store, which constrains the value and tells whether it
 * really changed; set_value runs the callbacks only then. A drag becomes a fraction, then a value,
 * then a set_value call.
 */
#include "engine/ui/RangeControl.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float RangeControl::constrain(float value) const {
    if (std::isnan(value)) {
        return min_;
    }
    return std::clamp(value, min_, max_);
}

bool RangeControl::store(float value) {
    const float constrained = constrain(value);
    // Compared after constraining, so dragging past the end stays silent: at 1 in a range of 0..1,
    // a request for 1.5 becomes 1 and nothing is notified.
    if (constrained == value_) {
        return false;
    }
    value_ = constrained;
    return true;
}

void RangeControl::set_value(float value) {
    if (!store(value)) {
        return;
    }
    // The list and the value are copied because a callback may edit the list or set the value
    // again; the loop stays valid and passes one number throughout.
    const auto callbacks = on_value_changed;
    const float now = value_;
    for (const auto& callback : callbacks) {
        if (callback) {
            callback(now);
        }
    }
}

void RangeControl::set_value_without_notify(float value) {
    store(value);
}

float RangeControl::normalized_value() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void RangeControl::set_normalized_value(float fraction) {
    set_value(min_ + std::clamp(fraction, 0.0f, 1.0f) * (max_ - min_));
}

void RangeControl::set_range(float min, float max) {
    min_ = min;
    // std::clamp needs min <= max, so a lower max is raised to min; the old value is then refitted
    // without notifying.
    max_ = std::max(min, max);
    set_value_without_notify(value_);
}

float RangeControl::fraction_along(const Rect& rect, glm::vec2 point, float margin) const {
    const bool horizontal =
        direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft;
    const float start = horizontal ? rect.min.x : rect.min.y;
    const float length = horizontal ? rect.width() : rect.height();
    // The margin comes off both ends: with length 200 and margin 10, a point 55 from the start
    // gives (55 - 10) / 180 = 0.25, or 0.75 in the reversed directions.
    const float travel = length - 2.0f * margin;
    if (travel <= 0.0f) {
        return 0.0f;
    }
    float fraction =
        std::clamp(((horizontal ? point.x : point.y) - start - margin) / travel, 0.0f, 1.0f);
    if (direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom) {
        fraction = 1.0f - fraction;
    }
    return fraction;
}

float RangeControl::value_at(const Rect& rect, glm::vec2 point) const {
    return min_ + fraction_along(rect, point, 0.0f) * (max_ - min_);
}

void RangeControl::drag_to(glm::vec2 point) {
    if (!usable()) {
        return;
    }
    auto* rect = game_object().get_component<RectTransform>();
    if (!rect) {
        return;
    }
    set_value(value_at(rect->screen_rect(), point));
}

} // namespace engine
