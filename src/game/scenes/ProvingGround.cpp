/*
 * Builds a drivable test scene: a lined lot, a light, a car with its camera, and an on-screen
 * readout. One model index feeds the body, the wheel positions and the chassis box, so the three
 * stay in agreement. The car is built before the readout because the readout keeps a handle to the
 * controller that add_car returns.
 */
#include "game/scenes/ProvingGround.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/VehicleBody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "game/scenes/CarModels.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/ScreenFiles.hpp"
#include "game/vehicle/ProvingGroundReadout.hpp"
#include "game/vehicle/RCCPlayerMovement.hpp"
#include "game/vehicle/SpeedControllerKeyboard.hpp"

namespace game {
namespace {

using kit::box;
using kit::rgb;

constexpr float lot_size = 400.0f;
constexpr int car_model = 1;
// The suspension's top, above the wheel's centre at rest, so that the body
// rides where its model puts it over the road.
constexpr float mount_above_centre = 0.15f;

void add_lot(engine::World& world) {
    auto& lot = world.create_object("Lot");
    // The slab is 1 m thick and centred on its object, so y = -0.5 puts the driving surface at y =
    // 0.
    lot.set_position({0, -0.5f, 0});
    lot.add_component<engine::BoxCollider>(glm::vec3(lot_size, 1.0f, lot_size));
    box(lot, "Asphalt", {}, {lot_size, 1.0f, lot_size}, rgb(70, 72, 78));
    // Lines every ten metres show how far and how fast the car goes.
    for (int i = -20; i <= 20; ++i) {
        // The range -20 to 20 gives -200 to 200 m, exactly the edges of a 400 m lot; a new
        // lot_size needs a new range.
        const float at = static_cast<float>(i) * 10.0f;
        // Local y 0.505 under a lot at -0.5 is 0.005 in the world, so the strip rests on the
        // asphalt instead of sharing its plane and flickering.
        box(lot, "Line", {0, 0.505f, at}, {lot_size, 0.01f, 0.15f}, rgb(226, 226, 210));
        box(lot, "Line", {at, 0.505f, 0}, {0.15f, 0.01f, lot_size}, rgb(120, 122, 128));
    }
}

void add_sun(engine::World& world) {
    auto& sun = world.create_object("Sun");
    sun.set_euler_angles({50, -30, 0});
    auto& light = sun.add_component<engine::Light>();
    light.color = {1.0f, 0.96f, 0.88f};
    light.intensity = 1.1f;
}

void add_chase_camera(engine::GameObject& car) {
    auto& camera = car.world().create_object("Main Camera", &car);
    camera.set_tag("MainCamera");
    camera.set_local_position({0, 3.2f, -8.5f});
    // At 8.5 m back, a 14 degree tilt drops the line of sight about 2.1 m, so it passes roughly
    // 1.1 m above the car's origin.
    camera.set_local_euler_angles({14, 0, 0});
    camera.add_component<engine::Camera>().field_of_view = 60;
}

// The arguments side and end are signs: -1 is left and 1 right, then 1 is front and -1 back.
engine::Handle<engine::WheelCollider> add_wheel(engine::GameObject& car, float side, float end) {
    auto& mount = car.world().create_object("Wheel Collider", &car);
    mount.set_local_position(wheel_centre(car_model, side, end) +
                             glm::vec3(0, mount_above_centre, 0));
    auto& wheel = mount.add_component<engine::WheelCollider>();
    // Half the diameter that the wheel models are given, so the collider rolls at the size that is
    // drawn.
    wheel.radius = wheel_diameter / 2;
    return engine::handle_of(wheel);
}

// The wheel models stand apart from the car: the controller puts them where
// their colliders are each frame.
engine::Handle<engine::GameObject> add_wheel_model_for(engine::World& world, const char* name) {
    auto& holder = world.create_object(name);
    return add_wheel_model(holder, {}, wheel_diameter, wheel_width).handle();
}

RCCPlayerMovement& add_car(engine::World& world) {
    auto& car = world.create_object("Proving Car");
    car.set_tag("Player");
    car.set_position({0, 0.3f, 0});
    auto& body = world.create_object("Body", &car);
    add_car_body(body, car_model, false);
    const glm::vec3 chassis = car_dimensions(car_model).chassis;
    auto& vehicle = car.add_component<engine::VehicleBody>();
    vehicle.chassis_size = chassis;
    // Half the height is added so that the box's underside stays 0.35 m above the car's origin for
    // any model: a 1 m high chassis is centred at 0.85 and spans 0.35 to 1.35.
    vehicle.chassis_centre = {0, 0.35f + chassis.y / 2, 0};

    auto& controller = car.add_component<RCCPlayerMovement>();
    controller.WheelFL = add_wheel(car, -1, 1);
    controller.WheelFR = add_wheel(car, 1, 1);
    controller.WheelBL = add_wheel(car, -1, -1);
    controller.WheelBR = add_wheel(car, 1, -1);
    controller.FL = add_wheel_model_for(world, "FL");
    controller.FR = add_wheel_model_for(world, "FR");
    controller.BL = add_wheel_model_for(world, "BL");
    controller.BR = add_wheel_model_for(world, "BR");
    add_chase_camera(car);
    return controller;
}

} // namespace

void build_proving_ground_scene(engine::World& world) {
    add_lot(world);
    add_sun(world);
    auto& car = add_car(world);
    world.create_object("Keyboard Speed Model").add_component<SpeedControllerKeyboard>();

    auto& readout = world.create_object("Readout").add_component<ProvingGroundReadout>();
    readout.Car = engine::handle_of(car);
    load_screen(world, "proving_ground", {&readout});
}

} // namespace game
