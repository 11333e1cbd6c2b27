#pragma once

#include <glm/vec2.hpp>

namespace engine {

// An axis-aligned rectangle in screen pixels, origin at the bottom left. A
// point on the left or bottom edge is inside; one on the right or top edge is
// not, so two touching rectangles never both claim a point.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    static Rect from_size(glm::vec2 position, glm::vec2 size) {
        return {position, position + size};
    }

    glm::vec2 size() const { return max - min; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 point) const {
        return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
    }
    bool operator==(const Rect&) const = default;
};

} // namespace engine
