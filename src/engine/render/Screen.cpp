#include "engine/render/Screen.hpp"

#include <glm/common.hpp>

namespace engine {

// A minimised window reports 0x0; one pixel keeps the projections finite.
void Screen::set_size(glm::vec2 size) {
    size_ = glm::max(size, glm::vec2(1.0f));
}

} // namespace engine
