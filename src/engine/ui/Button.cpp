/*
 * Turns a pointer release over the button into a click; keyboard and scripted presses call the
 * same click, so both pass its usable check.
 */
#include "engine/ui/Button.hpp"

namespace engine {

void Button::click() {
    if (usable()) {
        fire(on_click);
    }
}

void Button::released_by(const PointerEvent& /*event*/, bool inside) {
    if (inside) {
        click();
    }
}

void Button::describe(TypeBuilder<Button>& type) {
    type.method("click", &Button::click)
        .field("interactable", static_cast<bool Button::*>(&Button::interactable))
        .property("pressed", [](const Button& button) { return button.pressed(); });
}

} // namespace engine
