#pragma once

#include "engine/ui/Rect.hpp"
#include "engine/ui/Selectable.hpp"

#include <functional>
#include <vector>

namespace engine {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

using ValueCallback = std::function<void(float)>;

// A control whose value a pointer drags along its rectangle: the shared part
// of sliders and scrollbars. The value stays within its range, and the change
// callbacks run whenever it changes, by dragging or by set_value.
class RangeControl : public Selectable {
public:
    SlideDirection direction = SlideDirection::LeftToRight;
    std::vector<ValueCallback> on_value_changed;

    float value() const { return value_; }
    void set_value(float value);
    // For showing a stored value without echoing it back to its listeners.
    void set_value_without_notify(float value);
    float min_value() const { return min_; }
    float max_value() const { return max_; }
    // 0..1 position of the value within the range.
    float normalized_value() const;
    void set_normalized_value(float fraction);

protected:
    RangeControl() = default;

    void set_range(float min, float max);
    // The value the rectangle's point stands for.
    virtual float value_at(const Rect& rect, glm::vec2 point) const;
    virtual float constrain(float value) const;
    float fraction_along(const Rect& rect, glm::vec2 point, float margin) const;

    void pressed_by(const PointerEvent& event) override { drag_to(event.position); }
    void dragged_by(const PointerEvent& event) override { drag_to(event.position); }

private:
    void drag_to(glm::vec2 point);
    bool store(float value);

    float value_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
};

} // namespace engine
