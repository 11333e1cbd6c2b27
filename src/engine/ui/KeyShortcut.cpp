/*
 * Looks a key up in the component's list by linear search, so an empty list takes nothing, and
 * describes the list by key names.
 */
#include "engine/ui/KeyShortcut.hpp"

#include <algorithm>
#include <string>

namespace engine {

bool KeyShortcut::takes(Key key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void KeyShortcut::describe(TypeBuilder<KeyShortcut>& type) {
    type.property("keys", [](const KeyShortcut& self) {
        std::vector<std::string> names;
        for (Key key : self.keys) {
            names.emplace_back(key_name(key));
        }
        return names;
    });
}

} // namespace engine
