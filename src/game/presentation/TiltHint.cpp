#include "game/presentation/TiltHint.hpp"

#include "engine/input/Input.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// Every frame, since a sensor can come and go (a tablet docked to a keyboard).
void TiltHint::on_update() {
    const auto* input = world().service<engine::Input>();
    if (auto* label = game_object().get_component<engine::Text>()) {
        label->set_text(input && input->has_tilt_sensor() ? with_sensor : without_sensor);
    }
}

void TiltHint::describe(engine::TypeBuilder<TiltHint>&) {}

} // namespace game
