/*
 * Builds the player cars from simple shapes, with one table row per car. Names, dimensions, wheel
 * positions and bodies are all derived from that row through style_of, so a changed chassis or
 * cabin size moves the parts placed against it. Heights are measured from the road at y = 0, and
 * the front of the car is towards positive z.
 */
#include "game/scenes/CarModels.hpp"

#include "game/scenes/SceneKit.hpp"

#include <algorithm>

namespace game {
namespace {

using engine::MeshShape;
using kit::box;
using kit::Colour;
using kit::rgb;
using kit::shape;

struct CarStyle {
    const char* name;
    Colour paint;
    glm::vec3 chassis; // width, height, length
    glm::vec3 cabin;
    float cabin_z; // cabin centre along the car
    bool spoiler;
};

// Darker paint for parts in shadow; the alpha stays, so no part turns see-through.
Colour shade(Colour paint, float factor) {
    return {glm::vec3(paint) * factor, paint.a};
}

const CarStyle styles[car_model_count] = {
    {"Hatchback", rgb(212, 40, 44), {1.8f, 0.7f, 3.9f}, {1.6f, 0.62f, 2.1f}, -0.5f, false},
    {"Sedan", rgb(38, 96, 214), {1.85f, 0.65f, 4.5f}, {1.6f, 0.55f, 2.2f}, -0.1f, false},
    {"Roadster", rgb(250, 196, 24), {1.95f, 0.5f, 4.4f}, {1.45f, 0.42f, 1.7f}, -0.4f, true},
    {"Muscle", rgb(30, 32, 38), {2.0f, 0.75f, 4.6f}, {1.75f, 0.6f, 2.3f}, -0.3f, true},
};

// An index outside the table is pulled to its nearest end: -1 gives the Hatchback and 7 the
// Muscle.
const CarStyle& style_of(int index) {
    return styles[std::clamp(index, 0, car_model_count - 1)];
}

} // namespace

const char* car_model_name(int index) {
    return style_of(index).name;
}

CarDimensions car_dimensions(int index) {
    const CarStyle& style = style_of(index);
    return {style.chassis, style.cabin_z + style.cabin.z / 2};
}

// The Hatchback's front right wheel comes to x = 0.9 - 0.05 = 0.85, y = 0.34, z = 1.95 - 0.75 =
// 1.2. Half the diameter as height rests the tyre on the road.
glm::vec3 wheel_centre(int index, float side, float end) {
    const glm::vec3 c = style_of(index).chassis;
    return {side * (c.x / 2 - 0.05f), wheel_diameter / 2, end * (c.z / 2 - 0.75f)};
}

engine::GameObject& add_wheel_model(engine::GameObject& parent, glm::vec3 centre, float diameter,
                                    float width) {
    auto& wheel = parent.world().create_object("Wheel", &parent);
    wheel.set_local_position(centre);
    // The cylinder's height runs along y, so the quarter turn about z lays it along the axle on x.
    shape(wheel, "Tyre", MeshShape::Cylinder, {}, {diameter, width, diameter}, rgb(24, 24, 26))
        .set_local_euler_angles({0, 0, 90});
    // Two bars across the hub stand out of both faces, so that the turning
    // reads from the side.
    const float across = diameter * 0.78f;
    const float bar = diameter * 0.12f;
    box(wheel, "Spoke", {}, {width + 0.02f, across, bar}, rgb(176, 178, 184));
    box(wheel, "Spoke", {}, {width + 0.02f, bar, across}, rgb(176, 178, 184));
    return wheel;
}

void add_car_body(engine::GameObject& body, int index, bool with_wheels) {
    const CarStyle& style = style_of(index);
    const glm::vec3 c = style.chassis;
    const float ride = 0.35f;
    // Boxes are placed by their centres, hence the halves. The Hatchback's chassis spans 0.35 to
    // 1.05 above the road, and its cabin stands on that top with its centre at 1.36.
    box(body, "Chassis", {0, ride + c.y / 2, 0}, c, style.paint);
    box(body, "Cabin", {0, ride + c.y + style.cabin.y / 2, style.cabin_z}, style.cabin,
        shade(style.paint, 0.92f));
    // The extra 0.01 and half the pane's 0.05 thickness bring the glass 0.035 out from the cabin,
    // so the two faces do not coincide.
    box(body, "Windscreen",
        {0, ride + c.y + style.cabin.y / 2, style.cabin_z + style.cabin.z / 2 + 0.01f},
        {style.cabin.x * 0.9f, style.cabin.y * 0.8f, 0.05f}, rgb(40, 60, 80));
    box(body, "Rear Window",
        {0, ride + c.y + style.cabin.y / 2, style.cabin_z - style.cabin.z / 2 - 0.01f},
        {style.cabin.x * 0.9f, style.cabin.y * 0.75f, 0.05f}, rgb(40, 60, 80));
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-1.0f, 1.0f}) {
            if (with_wheels) {
                add_wheel_model(body, wheel_centre(index, x, z), wheel_diameter, wheel_width);
            }
        }
        box(body, "Head Light", {x * (c.x / 2 - 0.3f), ride + c.y * 0.6f, c.z / 2 + 0.01f},
            {0.4f, 0.16f, 0.05f}, rgb(255, 250, 220), true);
        // A dark housing, so that the brake lamp lit over it reads on any paint.
        box(body, "Tail Light", {x * (c.x / 2 - 0.3f), ride + c.y * 0.6f, -c.z / 2 - 0.01f},
            {0.5f, 0.2f, 0.05f}, rgb(44, 10, 12));
    }
    if (style.spoiler) {
        // On the Roadster the blade sits at y = 1.15 and z = -2.0; its 0.35 length ends at -2.175,
        // just inside the tail at -2.2.
        box(body, "Spoiler", {0, ride + c.y + 0.3f, -c.z / 2 + 0.2f}, {c.x * 0.9f, 0.06f, 0.35f},
            shade(style.paint, 0.7f));
    }
}

} // namespace game
