#include "engine/render/Screen.hpp"

#include <cmath>
#include <glm/common.hpp>

namespace engine {

// A minimised window reports 0x0; one pixel keeps the projections finite.
void Screen::set_size(glm::vec2 size) {
    size_ = glm::max(size, glm::vec2(1.0f));
}

void Screen::set_insets(Insets insets) {
    const float sides[] = {insets.left, insets.bottom, insets.right, insets.top};
    for (float side : sides) {
        if (!std::isfinite(side) || side < 0) {
            insets_ = {};
            return;
        }
    }
    insets_ = insets;
}

void Screen::set_touch_density(float pixels_per_css) {
    touch_density_ = std::isfinite(pixels_per_css) && pixels_per_css > 0 && pixels_per_css <= 16
                         ? pixels_per_css
                         : 0.0f;
}

glm::vec2 Screen::safe_min() const {
    return safe_size() == size_ ? glm::vec2(0.0f) : glm::vec2(insets_.left, insets_.bottom);
}

glm::vec2 Screen::safe_size() const {
    const glm::vec2 safe(size_.x - insets_.left - insets_.right,
                         size_.y - insets_.bottom - insets_.top);
    // Insets meant for another size (the screen turned since) are not used.
    return safe.x >= size_.x * 0.5f && safe.y >= size_.y * 0.5f ? safe : size_;
}

} // namespace engine
