#include "game/presentation/TiltHint.hpp"

#include "engine/input/Input.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// Every frame, since a sensor can come and go (a tablet docked to a keyboard,
// a phone's first motion reading arriving once the player allowed it).
void TiltHint::on_update() {
    const auto* input = world().service<engine::Input>();
    const bool can_tilt = !input || input->can_tilt();
    if (auto* label = game_object().get_component<engine::Text>()) {
        label->set_text(!can_tilt                           ? without_tilt
                        : input && input->has_tilt_sensor() ? with_sensor
                                                            : without_sensor);
    }
    if (auto* buttons = SteeringButtons.get(); buttons && buttons->active_self() == can_tilt) {
        buttons->set_active(!can_tilt);
    }
    // Beside the buttons the hint stands over them, not on them.
    if (auto* rect = game_object().get_component<engine::RectTransform>();
        rect && raised_ == can_tilt) {
        raised_ = !can_tilt;
        rect->anchored_position.y += raised_ ? above_buttons : -above_buttons;
    }
}

void TiltHint::describe(engine::TypeBuilder<TiltHint>&) {}

} // namespace game
