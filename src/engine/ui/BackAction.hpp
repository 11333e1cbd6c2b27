#pragma once

#include "engine/core/Component.hpp"
#include "engine/ui/Selectable.hpp"

#include <vector>

namespace engine {

// What Escape (or the gamepad's B) does on a screen: put on a panel, or on the
// canvas for the whole screen. Of those on a navigable canvas, the last one in
// draw order whose object is active wins, so an open dialog's cancel comes
// before its screen's own back.
class BackAction : public Component {
    ENGINE_COMPONENT(BackAction)
public:
    std::vector<UiCallback> on_back;

    void fire();

    static void describe(TypeBuilder<BackAction>& type);
};

} // namespace engine
