/*
 * Adds an optional whole-number rule to a ranged value by overriding constrain().
 */
#include "engine/ui/Slider.hpp"

#include <cmath>

namespace engine {

Slider::Slider(float min, float max, float value) {
    // The range comes first, so that the value is held to the new limits.
    set_range(min, max);
    set_value_without_notify(value);
}

void Slider::set_whole_numbers(bool whole) {
    whole_numbers_ = whole;
    // Sets the current value again so the changed rule applies to it, without notifying.
    set_value_without_notify(value());
}

float Slider::constrain(float value) const {
    const float clamped = RangeControl::constrain(value);
    // Rounding can leave a fractional range, hence the second pass: with a maximum of 2.5, 2.5
    // rounds to 3 and comes back to 2.5.
    return whole_numbers_ ? RangeControl::constrain(std::round(clamped)) : clamped;
}

void Slider::describe(TypeBuilder<Slider>& type) {
    type.method("set_value", static_cast<void (Slider::*)(float)>(&Slider::set_value))
        .property("value", [](const Slider& slider) { return slider.value(); })
        .property("min_value", [](const Slider& slider) { return slider.min_value(); })
        .property("max_value", [](const Slider& slider) { return slider.max_value(); });
}

} // namespace engine
