/*
 * Writes two speeds to on-screen labels every frame, each as a name and a number with one decimal.
 * The car's figure comes through a handle and the keyboard model's from a class-wide value, so the
 * second needs no object to read from.
 */
#include "game/vehicle/ProvingGroundReadout.hpp"

#include "game/vehicle/SpeedControllerKeyboard.hpp"

#include <cstdio>

namespace game {
namespace {

std::string with_one_decimal(const char* label, float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %.1f", label, static_cast<double>(value));
    return buffer;
}

} // namespace

std::string car_speed_text(float currentSpeed) {
    return with_one_decimal("currentSpeed", currentSpeed);
}

std::string keyboard_speed_text(float speed) {
    return with_one_decimal("speed", speed);
}

void ProvingGroundReadout::on_update() {
    if (auto* label = CarSpeed.get()) {
        // With no car the label reads 0.0 rather than keeping its last figure.
        const auto* car = Car.get();
        label->set_text(car_speed_text(car ? car->currentSpeed : 0.0f));
    }
    if (auto* label = KeyboardSpeed.get()) {
        label->set_text(keyboard_speed_text(SpeedControllerKeyboard::speed));
    }
}

void ProvingGroundReadout::describe(engine::TypeBuilder<ProvingGroundReadout>& type) {
    type.wire("CarSpeed", &ProvingGroundReadout::CarSpeed)
        .wire("KeyboardSpeed", &ProvingGroundReadout::KeyboardSpeed);
}

} // namespace game
