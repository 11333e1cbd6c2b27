#include "game/scenes/TrafficSetup.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContactShadow.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/CarColliderScript.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/GameplayHud.hpp"
#include "game/scenes/PlayerCars.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/world/ChangeLane.hpp"
#include "game/world/TrafficMovement.hpp"
#include "game/world/TrafficSpawner.hpp"

#include <vector>

namespace game {
namespace {

using engine::MeshShape;
using kit::box;
using kit::Colour;
using kit::rgb;
using kit::shape;

// How close counts as a close call: the player's volume reaches this far
// beyond the sides of the player's car, a traffic car's close-call collider
// this far beyond its own. A car in the next lane (about 3 m of air between
// the sides) counts even when the player is a metre off the lane centre; a
// whole free lane (5 m) between the cars never does.
constexpr float volume_margin = 3.0f;
constexpr float traffic_margin = 1.25f;
// The fence scrape reaches a little beyond the body, so a car sliding at full
// steer is stopped by the fence before it counts as off the road (|x| > 9).
constexpr float scrape_margin = 0.8f;

enum class Build { Car, Van, Truck, Bus };

struct TrafficStyle {
    const char* name;
    Build build;
    Colour paint;
    glm::vec3 size; // width, height, length
};

const TrafficStyle traffic_styles[] = {
    {"Hatchback", Build::Car, rgb(64, 168, 96), {1.75f, 1.45f, 3.8f}},
    {"Sedan", Build::Car, rgb(184, 188, 196), {1.85f, 1.45f, 4.7f}},
    {"Van", Build::Van, rgb(236, 236, 230), {2.0f, 2.2f, 5.2f}},
    {"Truck", Build::Truck, rgb(214, 112, 34), {2.5f, 3.4f, 9.0f}},
    {"Bus", Build::Bus, rgb(242, 190, 36), {2.55f, 3.1f, 11.5f}},
};

constexpr float ride = 0.35f;
const Colour glass = rgb(40, 60, 80);

void wheels(engine::GameObject& car, const TrafficStyle& style) {
    const glm::vec3 s = style.size;
    const float radius = style.build == Build::Car ? 0.34f : 0.48f;
    std::vector<float> axles{s.z / 2 - 0.9f, -(s.z / 2 - 0.9f)};
    if (style.build == Build::Truck) {
        axles.push_back(-(s.z / 2 - 2.3f));
    }
    for (float x : {-1.0f, 1.0f}) {
        for (float z : axles) {
            auto& wheel =
                shape(car, "Wheel", MeshShape::Cylinder, {x * (s.x / 2 - 0.05f), radius, z},
                      {radius * 2, 0.3f, radius * 2}, rgb(24, 24, 26));
            wheel.set_local_euler_angles({0, 0, 90});
        }
    }
}

void add_looks(engine::GameObject& car, const TrafficStyle& style) {
    const glm::vec3 s = style.size;
    switch (style.build) {
    case Build::Car: {
        const float lower = 0.7f;
        const float cabin = s.y - ride - lower;
        box(car, "Chassis", {0, ride + lower / 2, 0}, {s.x, lower, s.z}, style.paint);
        box(car, "Cabin", {0, ride + lower + cabin / 2, -0.15f}, {s.x * 0.88f, cabin, s.z * 0.5f},
            style.paint * 0.92f);
        box(car, "Windscreen", {0, ride + lower + cabin / 2, s.z * 0.1f + 0.01f},
            {s.x * 0.8f, cabin * 0.8f, 0.05f}, glass);
        break;
    }
    case Build::Van:
        box(car, "Body", {0, ride + (s.y - ride) / 2, 0}, {s.x, s.y - ride, s.z}, style.paint);
        box(car, "Windscreen", {0, s.y - 0.55f, s.z / 2 + 0.01f}, {s.x * 0.85f, 0.6f, 0.05f},
            glass);
        break;
    case Build::Truck: {
        const float cab = 2.3f;
        box(car, "Cab", {0, ride + 1.2f, s.z / 2 - cab / 2}, {s.x, 2.4f, cab}, style.paint);
        box(car, "Windscreen", {0, ride + 1.7f, s.z / 2 + 0.01f}, {s.x * 0.85f, 0.8f, 0.05f},
            glass);
        box(car, "Cargo", {0, ride + 0.2f + (s.y - ride - 0.2f) / 2, -cab / 2 - 0.1f},
            {s.x, s.y - ride - 0.2f, s.z - cab - 0.2f}, rgb(150, 154, 160));
        break;
    }
    case Build::Bus:
        box(car, "Body", {0, ride + (s.y - ride) / 2, 0}, {s.x, s.y - ride, s.z}, style.paint);
        for (float x : {-1.0f, 1.0f}) {
            box(car, "Windows", {x * (s.x / 2 + 0.01f), s.y - 0.9f, 0.3f},
                {0.05f, 0.8f, s.z - 2.0f}, glass);
        }
        box(car, "Windscreen", {0, s.y - 1.2f, s.z / 2 + 0.01f}, {s.x * 0.9f, 1.4f, 0.05f}, glass);
        break;
    }
    wheels(car, style);
    for (float x : {-1.0f, 1.0f}) {
        box(car, "Tail Light", {x * (s.x / 2 - 0.3f), ride + 0.45f, -s.z / 2 - 0.01f},
            {0.36f, 0.14f, 0.05f}, rgb(120, 10, 10));
    }
}

engine::GameObject& lamp_group(engine::GameObject& car, const char* name) {
    return car.world().create_object(name, &car);
}

constexpr float outer_lane = 7.5f;
constexpr float reset_seconds = 0.6f;
// About 85 flashes a minute, as road indicators go; lit for half of each.
constexpr float indicator_period = 0.7f;

void add_indicator_states(engine::AnimationController& lamps) {
    using engine::AnimationTrack;
    using engine::TrackProperty;
    const auto dark = [](const char* side) {
        return AnimationTrack::constant(side, TrackProperty::Visible, glm::vec4(0.0f));
    };
    const auto flashing = [](const char* side) {
        return AnimationTrack::blink(side, 1.0f / indicator_period);
    };
    lamps.add_state({"NoTurn", 0.0f, false, "", {dark("Left"), dark("Right")}});
    lamps.add_state({"LeftTurn", indicator_period, true, "", {flashing("Left"), dark("Right")}});
    lamps.add_state({"RightTurn", indicator_period, true, "", {dark("Left"), flashing("Right")}});
}

void add_traffic_car(engine::GameObject& car, const TrafficStyle& style) {
    const glm::vec3 s = style.size;
    car.set_tag("Traffic");
    car.set_layer(layers::traffic);
    add_looks(car, style);

    auto& brake_lights = lamp_group(car, "Brake Lights");
    for (float x : {-1.0f, 1.0f}) {
        box(brake_lights, "Lamp", {x * (s.x / 2 - 0.3f), ride + 0.45f, -s.z / 2 - 0.04f},
            {0.4f, 0.16f, 0.06f}, rgb(255, 30, 30), true);
    }
    brake_lights.set_active(false);

    auto& indicators = lamp_group(car, "Indicators");
    for (float x : {-1.0f, 1.0f}) {
        auto& side = lamp_group(indicators, x < 0 ? "Left" : "Right");
        for (float z : {-1.0f, 1.0f}) {
            box(side, "Lamp", {x * (s.x / 2 - 0.1f), ride + 0.5f, z * (s.z / 2 + 0.03f)},
                {0.26f, 0.16f, 0.06f}, rgb(255, 170, 30), true);
        }
    }
    auto& indicator_lamps = indicators.add_component<engine::AnimationController>();
    add_indicator_states(indicator_lamps);

    // The body reaches just below the road, so the horn ray cast at road
    // height from the player's car meets it.
    car.add_component<engine::ContactShadow>();
    car.add_component<engine::Rigidbody>();
    car.add_component<engine::BoxCollider>(glm::vec3(s.x, s.y + 0.2f, s.z),
                                           glm::vec3(0, s.y / 2 - 0.1f, 0));
    auto& reset = car.add_component<engine::AnimationController>();
    // Back into the outer lane when it slid off the road; a bumped car on the
    // road stays where it is.
    reset.add_state({"TrafficCar_reset",
                     reset_seconds,
                     false,
                     "",
                     {engine::AnimationTrack::settle("", engine::axis::x, -outer_lane, outer_lane,
                                                     reset_seconds)}});
    reset.set_enabled(false);

    // Behind the car, clear of its own body: a follower driving into it slows down.
    auto& slow = car.world().create_object("Slow Volume", &car);
    slow.set_tag("Trafficslow");
    slow.set_local_position({0, 0, -s.z / 2 - 1.6f});
    slow.add_component<engine::BoxCollider>(glm::vec3(s.x * 0.8f, 1.2f, 3.0f),
                                            glm::vec3(0, 0.8f, 0), true);

    // A body of its own, so that its contacts reach neither this car's
    // slow-down exchange nor anything else of the car.
    auto& close_call = car.world().create_object("Close Call Collider", &car);
    close_call.set_tag("TrafficCollider");
    close_call.add_component<engine::Rigidbody>();
    close_call.add_component<engine::BoxCollider>(glm::vec3(s.x + 2 * traffic_margin, 1.4f, s.z),
                                                  glm::vec3(0, 0.8f, 0), true);

    auto& movement = car.add_component<TrafficMovement>();
    movement.BrakeLights = brake_lights.handle();
    auto& lane_change = car.add_component<ChangeLane>();
    lane_change.IndicatorAnimator = engine::handle_of(indicator_lamps);
    lane_change.set_enabled(false);
}

std::vector<engine::Template> traffic_templates() {
    std::vector<engine::Template> templates;
    for (const auto& style : traffic_styles) {
        templates.push_back({std::string("Traffic ") + style.name,
                             [&style](engine::GameObject& car) { add_traffic_car(car, style); }});
    }
    return templates;
}

struct ComboDisplay {
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::Text> count;
    engine::Handle<engine::GameObject> popup;
    engine::Handle<engine::GameObject> popups;
};

// The combo display comes with the driving display's file; every player
// car has its own close-call volume, so one file cannot wire them all and
// they are handed the widgets here.
ComboDisplay combo_display(engine::GameObject& canvas) {
    ComboDisplay display;
    display.panel = hud_widget(canvas, "RunningScreenGUI/ComboPanel").handle();
    display.count = hud_widget_part<engine::Text>(canvas, "RunningScreenGUI/ComboPanel/ComboText");
    display.popups = hud_widget(canvas, "RunningScreenGUI/PopUps").handle();
    display.popup = hud_widget(canvas, "PopUp Templates/CloseCallPopUp").handle();
    return display;
}

void add_close_calls(engine::GameObject& car, const ComboDisplay& display,
                     engine::Handle<engine::Camera> camera) {
    auto* solid = car.get_component<engine::BoxCollider>();
    const glm::vec3 size = solid ? solid->size() : glm::vec3(2.0f, 1.2f, 4.5f);

    // Its own body keeps the player car's contact rules out of its events.
    auto& volume = car.world().create_object("Close Call Volume", &car);
    volume.set_layer(car.layer());
    volume.add_component<engine::Rigidbody>();
    volume.add_component<engine::BoxCollider>(
        glm::vec3(size.x + 2 * volume_margin, 1.4f, size.z + 1.0f), glm::vec3(0, 0.8f, 0), true);
    auto& bonus = volume.add_component<CloseCallBonusScript>();
    bonus.ComboPanel = display.panel;
    bonus.ComboText = display.count;
    bonus.PopUp = display.popup;
    bonus.Parent = display.popups;
    bonus.MainCam = camera;

    engine::GameObject* body = car.find_child("Body");
    if (!body) {
        return;
    }
    auto& sparks = car.world().create_object("Fence Sparks", body);
    sparks.set_local_position({0, 0.6f, 0});
    sparks.add_component<engine::ParticleEmitter>(engine::ParticleKind::Sparks,
                                                  glm::vec3(size.x + 0.6f, 0.6f, size.z * 0.6f),
                                                  rgb(255, 200, 90), 60);
    sparks.set_active(false);
    body->add_component<engine::Rigidbody>();
    body->add_component<engine::BoxCollider>(glm::vec3(size.x + 2 * scrape_margin, size.y, size.z),
                                             solid ? solid->centre() : glm::vec3(0), true);
    body->add_component<CarColliderScript>().bumpParticle = sparks.handle();
}

} // namespace

void add_traffic(engine::World& world, GameManager& run, engine::GameObject& canvas) {
    auto& cars = world.create_object("Traffic");
    auto& spawner = world.create_object("TrafficSpawner").add_component<TrafficSpawner>();
    spawner.TrafficTemplates = traffic_templates();
    spawner.RandomXPoints = {-7.5f, -2.5f, 2.5f, 7.5f};
    // A lane-changer every five to eight cars: often enough to keep the player
    // watching, rare enough that the road ahead stays readable.
    spawner.specialTrafficRandomNumber = 5;
    spawner.Parent = cars.handle();

    engine::Handle<engine::Camera> camera;
    if (auto* main = world.find_with_tag("MainCamera")) {
        if (auto* lens = main->get_component<engine::Camera>()) {
            camera = engine::handle_of(*lens);
        }
    }
    const ComboDisplay display = combo_display(canvas);
    for (const auto& car : run.PlayerCars) {
        if (car) {
            add_close_calls(*car, display, camera);
        }
    }
}

} // namespace game
