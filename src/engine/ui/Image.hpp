#pragma once

#include "engine/ui/Graphic.hpp"
#include "engine/ui/Rect.hpp"

#include <string>

namespace engine {

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom, Radial };

// A coloured or textured rectangle, drawn in part when its fill amount is
// below 1 (progress bars, volume bars). A panel is a RectTransform with an
// Image; images take touches unless told otherwise.
class Image : public Graphic {
    ENGINE_COMPONENT(Image)
public:
    // A texture name the renderer resolves; empty draws the plain colour.
    std::string sprite;
    FillDirection fill_direction = FillDirection::LeftToRight;
    // A plate drawn under the colour, so a see-through control still reads
    // on whatever is behind it, and a rim drawn over its edge, `outline_width`
    // pixels of the reference screen wide. Transparent draws nothing.
    glm::vec4 backing{0.0f};
    glm::vec4 outline{0.0f};
    float outline_width = 0;

    float fill_amount() const { return fill_amount_; }
    // Clamped to 0..1; NaN counts as empty.
    void set_fill_amount(float amount);

    // The part of `rect` drawn at the current fill. A radial fill covers the
    // whole rectangle; the renderer sweeps it by fill_amount() turns,
    // clockwise from the top.
    Rect filled_rect(const Rect& rect) const;

    static void describe(TypeBuilder<Image>& type);

private:
    float fill_amount_ = 1.0f;
};

} // namespace engine
