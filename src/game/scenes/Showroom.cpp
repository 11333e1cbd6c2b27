/*
 * Builds the garage's room in the world and returns handles to its cars. Camera, lights and room
 * are separate objects, while the cars hang under the turning stand and so share its motion. All
 * the cars are built up front and only the first is active, so showing another means switching
 * active flags, not loading a model.
 */
#include "game/scenes/Showroom.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "game/presentation/Turntable.hpp"
#include "game/scenes/CarModels.hpp"
#include "game/scenes/SceneKit.hpp"

#include <string>

namespace game {

std::vector<engine::Handle<engine::GameObject>> add_showroom(engine::World& world) {
    if (auto* look = world.service<engine::RenderSettings>()) {
        // Stars behind the stand; the run sets its own sky.
        look->skybox = "SB_Night";
    }
    auto& camera = world.create_object("Main Camera");
    camera.set_tag("MainCamera");
    // From 10.5 behind the stand, a 10 degree downward tilt drops the line of sight by about 1.85,
    // so it passes the stand's centre at a height of about 0.85.
    camera.set_position({0.0f, 2.7f, -10.5f});
    camera.set_euler_angles({10.0f, 0.0f, 0.0f});
    camera.add_component<engine::Camera>().field_of_view = 42.0f;

    auto& sun = world.create_object("Sun");
    sun.set_euler_angles({48.0f, -35.0f, 0.0f});
    auto& key = sun.add_component<engine::Light>();
    key.color = {1.0f, 0.96f, 0.9f};
    key.intensity = 1.15f;
    auto& fill = world.create_object("Stand Light");
    fill.set_position({2.5f, 4.5f, -3.5f});
    auto& lamp = fill.add_component<engine::Light>();
    lamp.light_type = engine::LightType::Point;
    lamp.range = 14.0f;
    lamp.color = {0.75f, 0.85f, 1.0f};

    auto& room = world.create_object("Showroom");
    kit::box(room, "Floor", {0.0f, -0.05f, 6.0f}, {60.0f, 0.1f, 60.0f}, kit::rgb(22, 28, 40));
    // Belongs to the room, not the stand, so it does not turn. Being 0.3 wider than the stand top,
    // it shows as a glowing ring 0.15 wide.
    kit::shape(room, "Stand Rim", engine::MeshShape::Cylinder, {0.0f, 0.06f, 0.0f},
               {6.7f, 0.1f, 6.7f}, kit::rgb(200, 150, 40), true);
    auto& stand = world.create_object("Stand", &room);
    stand.add_component<Turntable>();
    kit::shape(stand, "Stand Top", engine::MeshShape::Cylinder, {0.0f, 0.13f, 0.0f},
               {6.4f, 0.2f, 6.4f}, kit::rgb(70, 78, 96));

    std::vector<engine::Handle<engine::GameObject>> cars;
    for (int index = 0; index < car_model_count; ++index) {
        auto& car = world.create_object(std::string("Car ") + car_model_name(index), &stand);
        // The upper face of the stand top: its centre at 0.13 plus half its height of 0.2.
        car.set_local_position({0.0f, 0.23f, 0.0f});
        add_car_body(world.create_object("Body", &car), index);
        car.set_active(index == 0);
        cars.push_back(car.handle());
    }
    return cars;
}

} // namespace game
