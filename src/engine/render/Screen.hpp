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

    // How far in from each edge a control must stay to be seen and reached
    // (a phone's notch, rounded corners, home indicator), in pixels.
    struct Insets {
        float left = 0;
        float bottom = 0;
        float right = 0;
        float top = 0;
        bool operator==(const Insets&) const = default;
    };
    const Insets& insets() const { return insets_; }
    // Insets that are not numbers, negative, or leave less than half the
    // screen are refused: the whole screen is used then.
    void set_insets(Insets insets);
    // The part of the screen inside the insets, from the bottom left.
    glm::vec2 safe_min() const;
    glm::vec2 safe_size() const;

    // The smallest a finger's target may be, about 9 mm, in CSS pixels.
    static constexpr float finger = 48.0f;
    // Pixels to a CSS pixel on a touch screen (a phone's pixel ratio); 0
    // where nothing is touched, which asks no size of a target.
    void set_touch_density(float pixels_per_css);
    // The smallest side of a touch target in pixels; 0 for none.
    float smallest_target() const { return finger * touch_density_; }

private:
    glm::vec2 size_ = default_size;
    Insets insets_;
    float touch_density_ = 0;
};

} // namespace engine
