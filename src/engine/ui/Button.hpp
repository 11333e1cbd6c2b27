#pragma once

#include "engine/ui/Selectable.hpp"

namespace engine {

// A push button. A click comes when a pointer that went down on the button
// comes up over it while it is still interactable; press and release (from
// Selectable) come whatever the pointer did in between.
class Button : public Selectable {
    ENGINE_COMPONENT(Button)
public:
    std::vector<UiCallback> on_click;

    // What a click does, for keyboard and scripted presses too; does nothing
    // unless the button is usable.
    void click();

    static void describe(TypeBuilder<Button>& type);

protected:
    void released_by(const PointerEvent& event, bool inside) override;
};

} // namespace engine
