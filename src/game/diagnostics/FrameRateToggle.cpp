#include "game/diagnostics/FrameRateToggle.hpp"

#include "engine/input/Input.hpp"

namespace game {

engine::ClassValue<bool> FrameRateToggle::shown{engine::ResetAt::world_made, false};

void FrameRateToggle::on_update() {
    auto* input = world().system<engine::Input>();
    if (input && input->get_key_down(engine::Key::F3)) {
        Toggle();
    }
}

void FrameRateToggle::Toggle() {
    shown = !shown;
    apply();
}

// Both keep counting while hidden, so a readout shows a current rate as
// soon as it appears.
void FrameRateToggle::apply() {
    if (auto* script = overlay.get()) {
        script->draws = shown;
    }
    if (auto* readout = counter.get()) {
        if (auto* label = readout->m_Text.get()) {
            label->set_enabled(shown);
        }
    }
}

void FrameRateToggle::describe(engine::TypeBuilder<FrameRateToggle>& type) {
    type.method("Toggle", &FrameRateToggle::Toggle).property("shown", [](const FrameRateToggle&) {
        return shown.value();
    });
}

} // namespace game
