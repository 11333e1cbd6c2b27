#pragma once

#include "engine/core/Component.hpp"

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace engine {

struct PointerEvent {
    int id = 0;
    glm::vec2 position{0.0f};
};

using UiCallback = std::function<void()>;

// A control that takes pointers: buttons, sliders, scrollbars. Its own
// rectangle takes touches, as do the touch-target graphics inside it.
class Selectable : public Component {
public:
    bool interactable = true;
    // While the first pointer goes down on the control and when the last one
    // comes up; hold controls (steering, pedals) live on these.
    std::vector<UiCallback> on_press;
    std::vector<UiCallback> on_release;
    // A finger held on this control that slides onto another control that
    // also slides moves to it, as a thumb goes from one pedal or steering pad
    // to the next without lifting.
    bool slides = false;

    // Active, enabled and interactable.
    bool usable() const;
    bool pressed() const { return !pointers_.empty(); }
    int pointer_count() const { return static_cast<int>(pointers_.size()); }

    // Called by the canvas. `inside` tells whether the pointer came up over
    // this control.
    void pointer_down(const PointerEvent& event);
    void pointer_move(const PointerEvent& event);
    void pointer_up(const PointerEvent& event, bool inside);
    // Lets go of a pointer without a click (the canvas lost it).
    void pointer_cancel(int id);

    // A callback that calls a named operation of a component as long as that
    // component lives; a scene binds its controls with these.
    static UiCallback call(Component& target, std::string method);

protected:
    Selectable() = default;
    Selectable(const Selectable& other);

    virtual void pressed_by(const PointerEvent&) {}
    virtual void dragged_by(const PointerEvent&) {}
    virtual void released_by(const PointerEvent&, bool /*inside*/) {}

    static void fire(const std::vector<UiCallback>& callbacks);

private:
    void release(int id);

    std::vector<int> pointers_;
};

} // namespace engine
