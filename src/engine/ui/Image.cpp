/*
 * Turns a fill amount into the part of a rectangle to draw: the setter bounds the fraction, and
 * filled_rect moves one edge by it while the other three stay put.
 */
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::set_fill_amount(float amount) {
    // NaN is tested first because std::clamp would hand it back unchanged.
    fill_amount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

Rect Image::filled_rect(const Rect& rect) const {
    Rect part = rect;
    const glm::vec2 size = rect.size();
    switch (fill_direction) {
    case FillDirection::LeftToRight:
        part.max.x = rect.min.x + size.x * fill_amount_;
        break;
    case FillDirection::RightToLeft:
        // The right edge is the fixed one: x from 100 to 300 at a fill of 0.25 gives min.x = 300 -
        // 50 = 250.
        part.min.x = rect.max.x - size.x * fill_amount_;
        break;
    case FillDirection::BottomToTop:
        part.max.y = rect.min.y + size.y * fill_amount_;
        break;
    case FillDirection::TopToBottom:
        part.min.y = rect.max.y - size.y * fill_amount_;
        break;
    case FillDirection::Radial:
        break;
    }
    return part;
}

void Image::describe(TypeBuilder<Image>& type) {
    type.field("sprite", &Image::sprite)
        .field("fill_direction", &Image::fill_direction)
        .property("fill_amount", [](const Image& image) { return image.fill_amount(); })
        .field("touch_target", static_cast<bool Image::*>(&Image::touch_target))
        .field("outline_width", &Image::outline_width);
}

} // namespace engine
