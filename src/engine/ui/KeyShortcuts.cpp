/*
 * At the start of a frame, turns each newly pressed key into a click on the button found for it.
 * The search walks the canvases in input order and the objects of each from last drawn to first,
 * and stops at the first match. No state is kept between keys or frames.
 */
#include "engine/ui/KeyShortcuts.hpp"

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/KeyShortcut.hpp"

#include <memory>

namespace engine {

KeyShortcuts& KeyShortcuts::install(World& world) {
    // A second install returns the first instance; another system in the world would click again
    // for the same press.
    if (auto* existing = world.service<KeyShortcuts>()) {
        return *existing;
    }
    auto shortcuts = std::make_shared<KeyShortcuts>();
    world.add_system(shortcuts);
    world.set_service<KeyShortcuts>(shortcuts);
    return *shortcuts;
}

Button* KeyShortcuts::target(const World& world, Key key) {
    for (auto* canvas : Canvas::in_input_order(world)) {
        const auto order = canvas->draw_order();
        for (auto object = order.rbegin(); object != order.rend(); ++object) {
            const auto* shortcut = (*object)->get_component<KeyShortcut>();
            auto* button = (*object)->get_component<Button>();
            // A disabled shortcut or an unusable button does not block the key: the search goes on
            // to the objects beneath.
            if (shortcut && shortcut->enabled() && shortcut->takes(key) && button &&
                button->usable()) {
                return button;
            }
        }
    }
    return nullptr;
}

void KeyShortcuts::begin_frame(World& world) {
    const auto* input = world.service<Input>();
    if (!input) {
        return;
    }
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const auto key = static_cast<Key>(k);
        // Found again for each key: a click may have opened another panel.
        if (input->get_key_down(key)) {
            if (auto* button = target(world, key)) {
                button->click();
            }
        }
    }
}

} // namespace engine
