/*
 * Adds the frame-rate overlay, the counter on its screen label and the toggle that holds handles
 * to both. The overlay and toggle come first, then the screen is loaded, because the counter needs
 * the label found in it. A scene builder can be wrapped so that the readouts follow its own
 * objects.
 */
#include "game/scenes/FrameRateReadouts.hpp"

#include "engine/ui/ScreenLoader.hpp"
#include "engine/ui/Text.hpp"
#include "game/diagnostics/FPSCounter.hpp"
#include "game/diagnostics/FPSscript.hpp"
#include "game/diagnostics/FrameRateToggle.hpp"
#include "game/scenes/ScreenFiles.hpp"

#include <utility>

namespace game {

void add_frame_rate_readouts(engine::World& world) {
    auto& object = world.create_object("Frame Rate");
    // The readouts measure the game's frames, a held run's too.
    object.set_runs_while_held(true);
    auto& overlay = object.add_component<FPSscript>();
    auto& toggle = object.add_component<FrameRateToggle>();
    toggle.overlay = engine::handle_of(overlay);

    // The empty list hands the file no components; the counter is wired by hand below, once its
    // label is found.
    auto& canvas = load_screen(world, "frame_rate", {});
    canvas.set_runs_while_held(true);
    auto* label_object = engine::ScreenLoader::find_path(canvas, "FPS Counter");
    auto* label = label_object ? label_object->get_component<engine::Text>() : nullptr;
    if (!label) {
        throw engine::ScreenError("frame_rate.json: no text at \"FPS Counter\"");
    }
    // The counter sits on its label's object.
    auto& counter = label_object->add_component<FPSCounter>();
    counter.m_Text = engine::handle_of(*label);
    toggle.counter = engine::handle_of(counter);
}

engine::SceneBuilder with_frame_rate_readouts(engine::SceneBuilder build) {
    // The lambda owns the moved builder, so it can outlive this call.
    return [build = std::move(build)](engine::World& world) {
        build(world);
        add_frame_rate_readouts(world);
    };
}

} // namespace game
