/*
 * Runs a speed value from the arrow keys without moving anything itself. A key press only sets the
 * step, which ChangeSpeed then adds every frame until a release zeroes it. Because ChangeSpeed
 * runs before the keys are read, a press or release shows in the published speed one frame later.
 */
#include "game/vehicle/SpeedControllerKeyboard.hpp"

#include "engine/input/Input.hpp"

#include <algorithm>

namespace game {

void SpeedControllerKeyboard::on_start() {
    BrakeForce = -2;
    AccelerationForce = 0.5f;
    MinSpeed = 25;
    _speed = 25;
    // This lasts until the first ChangeSpeed, which publishes 25 * 10 = 250.
    speed = 500;
    MaxSpeed = 150;
    IncreaseSpeedRatio = 0;
}

void SpeedControllerKeyboard::on_update() {
    ChangeSpeed();
    ReadArrowKeys();
}

// Once the speed has left the band one past the limits it stays put until a
// key comes up.
void SpeedControllerKeyboard::ChangeSpeed() {
    const auto low = static_cast<float>(MinSpeed - 1);
    const auto high = static_cast<float>(MaxSpeed + 1);
    // The test comes before the step, so the speed can end outside the band: at 151 one more 0.5
    // gives 151.5, published as 1515, and there it stops.
    if (low <= _speed && _speed <= high) {
        _speed += IncreaseSpeedRatio;
        speed = _speed * 10;
    }
}

void SpeedControllerKeyboard::ReadArrowKeys() {
    const auto* input = world().service<engine::Input>();
    if (!input) {
        return;
    }
    using engine::Key;
    if (input->get_key_down(Key::UpArrow)) {
        IncreaseSpeedRatio = AccelerationForce;
    } else if (input->get_key_down(Key::DownArrow)) {
        IncreaseSpeedRatio = BrakeForce;
    } else if (input->get_key_up(Key::UpArrow) || input->get_key_up(Key::DownArrow)) {
        // Brings the speed back inside the band, without which ChangeSpeed would not move it
        // again.
        _speed = std::clamp(_speed, static_cast<float>(MinSpeed), static_cast<float>(MaxSpeed));
        IncreaseSpeedRatio = 0;
    }
}

void SpeedControllerKeyboard::describe(engine::TypeBuilder<SpeedControllerKeyboard>& type) {
    type.field("_speed", &SpeedControllerKeyboard::_speed)
        .field("IncreaseSpeedRatio", &SpeedControllerKeyboard::IncreaseSpeedRatio)
        .field("MaxSpeed", &SpeedControllerKeyboard::MaxSpeed)
        .field("MinSpeed", &SpeedControllerKeyboard::MinSpeed)
        .property("speed", [](const SpeedControllerKeyboard&) { return speed.value(); });
}

} // namespace game
