#include "game/scenes/PlayerCars.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContactShadow.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "game/scenes/CarModels.hpp"
#include "game/scenes/RoadTemplates.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/vehicle/PlayerMovement.hpp"

namespace game {
namespace {

using engine::MeshShape;
using kit::box;
using kit::Colour;
using kit::rgb;
using kit::shape;

engine::GameObject& lights(engine::GameObject& car, const char* name, glm::vec3 chassis,
                           Colour colour, float z, float height) {
    auto& group = car.world().create_object(name, &car);
    for (float x : {-1.0f, 1.0f}) {
        box(group, "Lamp", {x * (chassis.x / 2 - 0.3f), height, z}, {0.42f, 0.16f, 0.06f}, colour,
            true);
    }
    group.set_active(false);
    return group;
}

} // namespace

engine::GameObject& add_player_car(engine::World& world, int index, const CarReadouts& readouts) {
    const glm::vec3 chassis = car_dimensions(index).chassis;
    auto& car = world.create_object(std::string("PlayerCar ") + car_model_name(index));
    car.set_tag("Player");
    car.set_layer(layers::player);
    auto& body = world.create_object("Body", &car);
    add_car_body(body, index);
    const float length = chassis.z;
    const float light_height = 0.35f + chassis.y * 0.6f;

    auto& brake_lights =
        lights(car, "Brake Lights", chassis, rgb(255, 30, 30), -length / 2 - 0.04f, light_height);
    auto& horn_lights =
        lights(car, "Horn Lights", chassis, rgb(255, 220, 90), length / 2 + 0.04f, light_height);
    auto& flame = world.create_object("NOS Flame", &car);
    flame.set_local_position({0, 0.5f, -length / 2 - 0.4f});
    flame.add_component<engine::ParticleEmitter>(
        engine::ParticleKind::Flame, glm::vec3(0.4f, 0.3f, 1.2f), rgb(90, 170, 255), 80);
    shape(flame, "Flame Core", MeshShape::Cone, {0, 0, -0.3f}, {0.35f, 0.9f, 0.35f},
          rgb(120, 200, 255), true)
        .set_local_euler_angles({-90, 0, 0});
    flame.set_active(false);
    auto& smoke = world.create_object("Damage Smoke", &car);
    smoke.set_local_position({0, 1.2f, length / 2 - 0.8f});
    smoke.add_component<engine::ParticleEmitter>(
        engine::ParticleKind::Smoke, glm::vec3(1.2f, 2.0f, 1.2f), rgb(60, 60, 60, 0.7f), 60);
    smoke.set_active(false);
    auto& headlight = world.create_object("Headlight Beam", &car);
    headlight.set_local_position({0, 0.8f, length / 2 + 1.0f});
    auto& beam = headlight.add_component<engine::Light>();
    beam.light_type = engine::LightType::Point;
    beam.range = 40.0f;
    beam.color = {1.0f, 0.95f, 0.8f};

    auto& hood = world.create_object("Hood Camera", &car);
    hood.set_local_position({0, 0.35f + chassis.y + 0.45f, 0.4f});
    hood.set_local_euler_angles({4, 0, 0});
    auto& hood_camera = hood.add_component<engine::Camera>();
    hood_camera.field_of_view = 65;
    hood_camera.depth = 1;
    hood_camera.set_enabled(false);

    car.add_component<engine::ContactShadow>();
    car.add_component<engine::Rigidbody>();
    car.add_component<engine::BoxCollider>(glm::vec3(chassis.x, 1.2f, length),
                                           glm::vec3(0, 0.8f, 0));
    auto& animation = car.add_component<engine::AnimationController>();
    animation.add_state("CarReset", 1.0f);
    animation.set_enabled(false);

    auto& movement = car.add_component<PlayerMovement>();
    movement.body = body.handle();
    movement.BrakeLights = brake_lights.handle();
    movement.HornLights = horn_lights.handle();
    movement.NOS_obj = flame.handle();
    movement.DamageParticle = smoke.handle();
    movement.SpeedText = readouts.speed;
    movement.DistanceText = readouts.distance;
    movement.NOS_Bar = readouts.boost;
    movement.CheckPointPopUp = readouts.checkpoint_popup;
    movement.PickupPopUp = readouts.pickup_popup;
    movement.PopUps = readouts.popups;
    movement.BrakeForce = -0.5f;
    movement.EnemyChangeLaneRayCast = layers::bit(layers::traffic);

    car.set_position({road::start_x, 0, 0});
    car.set_active(false);
    return car;
}

engine::Template checkpoint_gate_template() {
    // Built lying down: the run controller stands it up by turning it 90
    // degrees about x, so its local -z becomes up.
    return {"CheckPoint", [](engine::GameObject& gate) {
                gate.set_tag("CheckPoint");
                for (float x : {-10.8f, 10.8f}) {
                    box(gate, "Pillar", {x, 0, -3.5f}, {0.6f, 0.6f, 7.0f}, rgb(40, 200, 120));
                }
                box(gate, "Banner", {0, 0, -6.6f}, {22.2f, 0.3f, 1.2f}, rgb(40, 200, 120), true);
                gate.add_component<engine::BoxCollider>(glm::vec3(20.0f, 2.0f, 6.0f),
                                                        glm::vec3(0, 0, -3.0f), true);
            }};
}

engine::Template finish_gate_template() {
    return {"FinshPoint", [](engine::GameObject& gate) {
                gate.set_tag("FinishPoint");
                for (float x : {-10.8f, 10.8f}) {
                    box(gate, "Pillar", {x, 3.5f, 0}, {0.6f, 7.0f, 0.6f}, rgb(230, 230, 230));
                }
                for (int i = 0; i < 12; ++i) {
                    const Colour square = i % 2 == 0 ? rgb(20, 20, 20) : rgb(245, 245, 245);
                    box(gate, "Chequer", {-10.15f + 1.85f * static_cast<float>(i), 6.6f, 0},
                        {1.85f, 1.2f, 0.3f}, square, true);
                }
                gate.add_component<engine::BoxCollider>(glm::vec3(20.0f, 6.0f, 2.0f),
                                                        glm::vec3(0, 3.0f, 0), true);
            }};
}

} // namespace game
