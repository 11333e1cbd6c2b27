#pragma once

#include "engine/core/Component.hpp"
#include "engine/ui/Rect.hpp"
#include "engine/ui/Selectable.hpp"

#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <vector>

namespace engine {

class RectTransform;

// The root of a tree of screen-space widgets. It lays them out against a
// reference resolution, scaled with the screen height (with the width on a
// screen narrower than the reference, so nothing falls off its sides), and
// routes pointers
// (mouse or touches, each with its own id) to the controls under them.
// Disabling the canvas hides it and stops its input.
//
// Draw order is hierarchy order: depth first, parents before children, later
// siblings on top. The topmost control under a pointer gets it.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    static constexpr glm::vec2 default_reference_resolution{1280.0f, 720.0f};

    glm::vec2 reference_resolution = default_reference_resolution;
    // Between canvases: higher draws on top and gets pointers first.
    int sort_order = 0;
    // Menus ask for keyboard and gamepad focus (FocusNavigator); the run's
    // canvas does not, so its hold controls never take focus.
    bool keyboard_navigation = false;

    Canvas() = default;
    Canvas(const Canvas& other);

    // The screen size set here wins; otherwise the world's Screen service,
    // otherwise the reference resolution.
    void set_screen_size(glm::vec2 size) { screen_size_ = size; }
    glm::vec2 screen_size() const;
    float scale_factor() const;
    // Where the canvas lays out and takes touches: the screen inside the
    // Screen service's insets (a phone's notch), the whole screen otherwise.
    Rect screen_rect() const;

    // Active objects of this canvas in draw order, the canvas's own first.
    std::vector<GameObject*> draw_order() const;
    // The control that a pointer at this point would reach: the topmost
    // control or touch target there. Inactive, disabled and non-interactable
    // controls let touches through; a touch target that belongs to no control
    // stops them (null).
    Selectable* hit_test(glm::vec2 point) const;
    // Where a control takes touches: its rectangle, grown about its centre
    // to the Screen service's smallest target where that is larger.
    Rect touch_rect(const RectTransform& control) const;

    // True when a control took the pointer. A control keeps the pointer it
    // took until the pointer comes up, wherever it moves, unless both it and
    // the control the pointer moves onto slide (Selectable::slides).
    bool pointer_down(glm::vec2 point, int id = 0);
    void pointer_move(glm::vec2 point, int id = 0);
    bool pointer_up(glm::vec2 point, int id = 0);
    // Releases every held pointer without clicks (focus lost, scene change).
    void cancel_pointers();
    Selectable* captured_by(int id) const;

    // Active, enabled canvases of the world, the one on top first.
    static std::vector<Canvas*> in_input_order(const World& world);

    static void describe(TypeBuilder<Canvas>& type);

private:
    std::optional<glm::vec2> screen_size_;
    std::map<int, Handle<Selectable>> captures_;
};

} // namespace engine
