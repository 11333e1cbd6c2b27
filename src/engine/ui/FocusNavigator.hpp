#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/System.hpp"

#include <vector>

namespace engine {

class Canvas;
class Selectable;
class BackAction;

// Menus for a person at a keyboard or a gamepad, on the topmost canvas that
// asks for it (Canvas::keyboard_navigation). Tab moves the focus to the next
// control in draw order, wrapping; the arrows move it to the nearest control
// that way and keep it where it is when there is none; Left and Right on a
// slider or scrollbar change its value by a tenth of its range instead.
// Return or Space clicks the focused button; Escape (or the gamepad's Back)
// fires the topmost active BackAction.
//
// Only controls a pointer could reach at their centre take focus, so those
// under a dialog are passed over. Focus starts on nothing; while there is no
// focus, or the ring is hidden, the first key only shows where the focus is
// (the first control in draw order, which the screen file chooses) and does
// nothing else: a key the person pressed without seeing the ring never
// clicks. A pointer press hides the ring and moves the focus to the control
// it landed on.
//
// Keys are read as the frame begins, so a key pressed before a frame acts in
// that frame.
class FocusNavigator : public System {
public:
    // Adds the navigator as a system and as a service of the world.
    static FocusNavigator& install(World& world);

    // The topmost enabled canvas that asks for navigation; null when none does.
    static Canvas* navigable_canvas(const World& world);
    // A usable control of the canvas that a pointer at its centre would reach.
    static bool focusable(const Canvas& canvas, const Selectable& control);
    // The canvas's focusable controls in draw order.
    static std::vector<Selectable*> focusables(const Canvas& canvas);
    // What Escape fires on the canvas: the last enabled BackAction in draw
    // order on an active object; null when there is none.
    static BackAction* back_action(const Canvas& canvas);

    // The focused control while it is still focusable on the navigable
    // canvas, otherwise null.
    Selectable* focused() const;
    // Whether the renderer should ring the focused control.
    bool focus_visible() const;

    // From the canvases: a pointer went down on this canvas, on `control` if
    // it hit one.
    void pointer_pressed(const Canvas& canvas, Selectable* control);

    void begin_frame(World& world) override;

private:
    enum class Move { Next, Left, Right, Up, Down, Press };
    void navigate(Canvas& canvas, Move move);

    Handle<Selectable> focused_;
    bool visible_ = false;
};

} // namespace engine
