#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/PopUpStack.hpp"

#include <string>
#include <string_view>

namespace game {

class GameManager;

// What the player cars read out on the driving display; one set serves all
// four cars, since only one drives.
struct CarReadouts {
    engine::Handle<engine::Text> speed;
    engine::Handle<engine::Text> distance;
    engine::Handle<engine::Image> boost;
    // Pop-up originals, hidden; the stack shows copies of them.
    engine::Handle<engine::GameObject> checkpoint_popup;
    engine::Handle<engine::GameObject> pickup_popup;
    engine::Handle<PopUpStack> popups;
    // The canvas of the gameplay screens, for the parts that look up their own widgets.
    engine::Handle<engine::GameObject> canvas;
};

// Builds the gameplay screens from their files (driving display with its
// controls, pause, revive offer, results with rank promotion, the
// not-available notice) on one canvas, wired into the run controller.
CarReadouts build_gameplay_hud(engine::World& world, GameManager& run);

// The widget at a path below the gameplay canvas, for components that the
// screen files cannot reach because the scene has several of them. Throws
// engine::ScreenError naming the path when the files have no such widget.
engine::GameObject& hud_widget(engine::GameObject& canvas, std::string_view path);

[[noreturn]] void hud_widget_lacks(std::string_view path, const std::string& component);

// The component of that widget, refused the same way when it has none.
template <class T>
engine::Handle<T> hud_widget_part(engine::GameObject& canvas, std::string_view path) {
    auto* part = hud_widget(canvas, path).get_component<T>();
    if (!part) {
        hud_widget_lacks(path, T::static_type().name());
    }
    return engine::handle_of(*part);
}

} // namespace game
