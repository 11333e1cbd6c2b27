#pragma once

#include "engine/core/World.hpp"

namespace game {

// The four player cars' looks, in garage order: the run drives them and the
// garage shows them, so both build the same model.
constexpr int car_model_count = 4;

struct CarDimensions {
    glm::vec3 chassis; // width, height, length
    float cabin_front; // where the windscreen meets the hood, along the car
};

const char* car_model_name(int index);
CarDimensions car_dimensions(int index);

// Chassis, cabin, windows, wheels and lamps of a car, under `body`.
void add_car_body(engine::GameObject& body, int index);

} // namespace game
