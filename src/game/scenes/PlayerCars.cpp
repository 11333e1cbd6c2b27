#include "game/scenes/PlayerCars.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContactShadow.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "game/presentation/HoodCameraStandIn.hpp"
#include "game/scenes/CarModels.hpp"
#include "game/scenes/RoadTemplates.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/vehicle/PlayerMovement.hpp"
#include "game/vehicle/SpinTyres.hpp"
#include "game/vehicle/WheelRotator.hpp"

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

// The boost flame streams in the car's own frame: at 70 m/s a flame left in
// the world would be a row of puffs a metre apart.
engine::GameObject& boost_flame(engine::GameObject& car, float length) {
    auto& flame = car.world().create_object("NOS Flame", &car);
    flame.set_local_position({0, 0.5f, -length / 2 - 0.1f});
    auto& emitter = flame.add_component<engine::ParticleEmitter>(
        engine::ParticleKind::Flame, glm::vec3(0.3f, 0.2f, 0.2f), rgb(90, 170, 255), 110);
    emitter.local_space = true;
    shape(flame, "Flame Core", MeshShape::Cone, {0, 0, -0.45f}, {0.3f, 0.9f, 0.3f},
          rgb(150, 215, 255), true)
        .set_local_euler_angles({-90, 0, 0});
    flame.set_active(false);
    return flame;
}

// Smoke that keeps rising from the wreck and one shower of sparks; the crash
// moves it to where the cars met.
engine::GameObject& crash_effect(engine::GameObject& car, float length) {
    auto& smoke = car.world().create_object("Damage Smoke", &car);
    smoke.set_local_position({0, 1.0f, length / 2 - 0.4f});
    smoke.add_component<engine::ParticleEmitter>(
        engine::ParticleKind::Smoke, glm::vec3(1.0f, 0.6f, 1.0f), rgb(52, 52, 54, 0.85f), 70);
    auto& sparks = car.world().create_object("Crash Sparks", &smoke);
    sparks
        .add_component<engine::ParticleEmitter>(engine::ParticleKind::Sparks,
                                                glm::vec3(1.2f, 0.5f, 0.6f), rgb(255, 190, 80), 140)
        .burst_seconds = 0.35f;
    smoke.set_active(false);
    return smoke;
}

// A bonnet cam just ahead of the windscreen, high enough over the hood that
// the road fills the view and the hood is a strip along the bottom, with a
// ridge down its middle whose two faces take the light differently.
void add_hood_camera(engine::GameObject& car, engine::GameObject& body, int index) {
    const auto dimensions = car_dimensions(index);
    const glm::vec3 chassis = dimensions.chassis;
    const float hood_top = 0.35f + chassis.y;
    const float hood_length = chassis.z / 2 - dimensions.cabin_front;
    const float hood_middle = dimensions.cabin_front + hood_length / 2;
    const auto* chassis_shape = body.find_child("Chassis");
    const auto* chassis_mesh =
        chassis_shape ? chassis_shape->get_component<engine::MeshRenderer>() : nullptr;
    const Colour paint = chassis_mesh ? chassis_mesh->color : rgb(200, 200, 200);
    shape(body, "Bonnet", MeshShape::Wedge, {0, hood_top + 0.04f, hood_middle},
          {chassis.x * 0.6f, 0.08f, hood_length}, Colour(glm::vec3(paint) * 0.78f, 1.0f));

    auto& hood = car.world().create_object("Hood Camera", &car);
    hood.set_local_position({0, hood_top + 0.55f, dimensions.cabin_front + 0.2f});
    hood.set_local_euler_angles({0.5f, 0, 0});
    auto& hood_camera = hood.add_component<engine::Camera>();
    hood_camera.field_of_view = 62;
    hood_camera.near_clip = 0.1f;
    hood_camera.depth = 1;
    hood_camera.set_enabled(false);

    auto& stand_in = car.world().create_object("Hood Camera Stand-in");
    stand_in.add_component<engine::Camera>().set_enabled(false);
    stand_in.add_component<HoodCameraStandIn>().Hood = engine::handle_of(hood_camera);
}

// The front wheels carry one spinner and the rear the other; both turn
// with the run's speed.
void spin_wheels(engine::GameObject& body) {
    for (auto* part : body.children()) {
        if (part->name() != "Wheel") {
            continue;
        }
        if (part->local_position().z > 0) {
            part->add_component<SpinTyres>();
        } else {
            part->add_component<WheelRotator>();
        }
    }
}

// Shorter than the four seconds after which the car's reset switches the
// controller off, so the blink always ends on its own.
constexpr float reset_blink_seconds = 3.0f;

} // namespace

engine::GameObject& add_player_car(engine::World& world, int index, const CarReadouts& readouts) {
    const glm::vec3 chassis = car_dimensions(index).chassis;
    auto& car = world.create_object(std::string("PlayerCar ") + car_model_name(index));
    car.set_tag("Player");
    car.set_layer(layers::player);
    auto& body = world.create_object("Body", &car);
    add_car_body(body, index);
    spin_wheels(body);
    const float length = chassis.z;
    const float light_height = 0.35f + chassis.y * 0.6f;

    // Hot, nearly pink: a plain red would vanish on the red car.
    auto& brake_lights =
        lights(car, "Brake Lights", chassis, rgb(255, 92, 80), -length / 2 - 0.04f, light_height);
    auto& horn_lights =
        lights(car, "Horn Lights", chassis, rgb(255, 220, 90), length / 2 + 0.04f, light_height);
    auto& flame = boost_flame(car, length);
    auto& damage = crash_effect(car, length);
    auto& headlight = world.create_object("Headlight Beam", &car);
    headlight.set_local_position({0, 0.8f, length / 2 + 1.0f});
    auto& beam = headlight.add_component<engine::Light>();
    beam.light_type = engine::LightType::Point;
    beam.range = 40.0f;
    beam.color = {1.0f, 0.95f, 0.8f};
    add_hood_camera(car, body, index);

    car.add_component<engine::ContactShadow>();
    car.add_component<engine::Rigidbody>();
    car.add_component<engine::BoxCollider>(glm::vec3(chassis.x, 1.2f, length),
                                           glm::vec3(0, 0.8f, 0));
    auto& animation = car.add_component<engine::AnimationController>();
    // Resting first: the crash switches the controller on, and a wreck that
    // blinked would read as already reset.
    animation.add_state("Idle", 0.0f);
    // The reset car flickers, five times a second, while it finds its way
    // back into the traffic; only its looks, its fence contact stays.
    animation.add_state({"CarReset",
                         reset_blink_seconds,
                         false,
                         "",
                         {engine::AnimationTrack::blink("Body", 5.0f, 0.6f)}});
    animation.set_enabled(false);

    auto& movement = car.add_component<PlayerMovement>();
    movement.body = body.handle();
    movement.BrakeLights = brake_lights.handle();
    movement.HornLights = horn_lights.handle();
    movement.NOS_obj = flame.handle();
    movement.DamageParticle = damage.handle();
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
