#pragma once

#include "engine/core/System.hpp"
#include "engine/input/Input.hpp"

namespace engine {

class Button;

// Clicks the buttons that keys stand for (KeyShortcut). A key pressed this
// frame goes to the topmost usable button that takes it: the last in draw
// order on the topmost canvas that has one, so the panel on top answers and
// the one under it does not. Keys are read as the frame begins, as the
// focus navigator reads its own.
class KeyShortcuts : public System {
public:
    static KeyShortcuts& install(World& world);

    // The button a press of this key would click now; null when none.
    static Button* target(const World& world, Key key);

    void begin_frame(World& world) override;
};

} // namespace engine
