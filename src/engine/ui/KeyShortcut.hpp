#pragma once

#include "engine/core/Component.hpp"
#include "engine/input/Input.hpp"

#include <vector>

namespace engine {

// Keys that click the button on this object as a tap would ("keys" in a
// screen file): Escape on a pause button, Return on a restart. KeyShortcuts
// hands each key to one button only, the topmost that takes it.
class KeyShortcut : public Component {
    ENGINE_COMPONENT(KeyShortcut)
public:
    std::vector<Key> keys;

    bool takes(Key key) const;

    static void describe(TypeBuilder<KeyShortcut>& type);
};

} // namespace engine
