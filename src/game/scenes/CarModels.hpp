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

// A wheel under `parent`: an object at the wheel's centre, with its axle along
// its own x axis, holding the tyre and the bars that show it turning.
engine::GameObject& add_wheel_model(engine::GameObject& parent, glm::vec3 centre, float diameter,
                                    float width);

constexpr float wheel_diameter = 0.68f;
constexpr float wheel_width = 0.3f;

// Where a wheel's centre sits in the car's space, with the road at y = 0:
// side -1 is left, end 1 the front.
glm::vec3 wheel_centre(int index, float side, float end);

// Chassis, cabin, windows, wheels and lamps of a car, under `body`; a car
// whose wheels follow a suspension of their own leaves them out.
void add_car_body(engine::GameObject& body, int index, bool with_wheels = true);

} // namespace game
