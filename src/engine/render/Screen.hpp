#pragma once

#include <glm/vec2.hpp>

namespace engine {

// The size of the game's drawable area in pixels, kept up to date by the
// platform (the desktop window's size, the headless runner's chosen size).
class Screen {
public:
    static constexpr glm::vec2 default_size{1280.0f, 720.0f};

    glm::vec2 size() const { return size_; }
    int width() const { return static_cast<int>(size_.x); }
    int height() const { return static_cast<int>(size_.y); }
    void set_size(glm::vec2 size);

private:
    glm::vec2 size_ = default_size;
};

} // namespace engine
