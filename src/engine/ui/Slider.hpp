#pragma once

#include "engine/ui/RangeControl.hpp"

#include <algorithm>

namespace engine {

// A value between a minimum and a maximum, dragged along the slider's
// rectangle. Setting a value outside the range clamps it; narrowing the range
// clamps the value without notifying.
class Slider : public RangeControl {
    ENGINE_COMPONENT(Slider)
public:
    Slider() = default;
    Slider(float min, float max, float value = 0.0f);

    void set_min_value(float min) { set_range(min, std::max(min, max_value())); }
    void set_max_value(float max) { set_range(std::min(min_value(), max), max); }
    // Rounds every value to a whole number (snapshot indexes, levels).
    bool whole_numbers() const { return whole_numbers_; }
    void set_whole_numbers(bool whole);

    static void describe(TypeBuilder<Slider>& type);

protected:
    float constrain(float value) const override;

private:
    bool whole_numbers_ = false;
};

} // namespace engine
