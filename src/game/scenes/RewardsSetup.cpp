/*
 * Creates the pickup spawner and hands it a cash and a boost template, plus a parent object. A
 * template is a name with a build function that dresses the root it is given, so nothing is
 * modelled until that function runs. Both builders begin with the same tagged catch volume and
 * then add their own shapes around the root's centre.
 */
#include "game/scenes/RewardsSetup.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "game/scenes/PlayerCars.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/world/PickUpsSpawner.hpp"

namespace game {
namespace {

using engine::MeshShape;
using kit::Colour;
using kit::rgb;

const Colour gold = rgb(255, 196, 40);

// The car's box reaches from 0.2 to 1.4 m up; the volume is wide enough
// that a pickup between two lanes can still be caught.
void pickup_volume(engine::GameObject& root, const char* tag) {
    // The layer is shared by both kinds, so the tag is what tells cash from boost.
    root.set_tag(tag);
    root.set_layer(layers::pickups);
    // A pickup at x = 5, midway between lanes centred on 2.5 and 7.5, covers 3.8 to 6.2.
    root.add_component<engine::BoxCollider>(glm::vec3(2.4f, 2.0f, 2.4f), glm::vec3(0.0f), true);
}

engine::Template cash_pickup() {
    return {"Cash Pickup", [](engine::GameObject& root) {
                pickup_volume(root, "Cash");
                // A coin standing on edge, facing the driver.
                kit::shape(root, "Coin", MeshShape::Cylinder, {0, 0, 0}, {1.3f, 0.18f, 1.3f}, gold,
                           true)
                    .set_local_euler_angles({90, 0, 0});
                // The coin is 0.09 deep on each side of centre and the mark reaches z = -0.125, so
                // it stands out of the near face.
                kit::box(root, "Coin Mark", {0, 0, -0.1f}, {0.25f, 0.7f, 0.05f}, rgb(200, 140, 20));
                kit::shape(root, "Glow", MeshShape::Sphere, {0, -0.85f, 0}, {1.6f, 0.08f, 1.6f},
                           rgb(255, 220, 90, 0.5f), true);
            }};
}

engine::Template boost_pickup() {
    return {
        "Boost Pickup", [](engine::GameObject& root) {
            pickup_volume(root, "Boost");
            // A nitrous bottle: body, shoulder and valve, with a white band.
            const Colour blue = rgb(40, 150, 255);
            // The parts stack: the bottle ends at 0.45, where the shoulder starts, and the
            // shoulder ends at 0.75, just inside the valve.
            kit::shape(root, "Bottle", MeshShape::Cylinder, {0, -0.15f, 0}, {0.7f, 1.2f, 0.7f},
                       blue, true);
            kit::shape(root, "Shoulder", MeshShape::Cone, {0, 0.6f, 0}, {0.7f, 0.3f, 0.7f}, blue);
            kit::box(root, "Valve", {0, 0.82f, 0}, {0.18f, 0.16f, 0.18f}, rgb(200, 200, 210));
            kit::shape(root, "Band", MeshShape::Cylinder, {0, 0.05f, 0}, {0.72f, 0.18f, 0.72f},
                       rgb(245, 245, 250));
            kit::shape(root, "Glow", MeshShape::Sphere, {0, -0.85f, 0}, {1.6f, 0.08f, 1.6f},
                       rgb(90, 180, 255, 0.5f), true);
        }};
}

} // namespace

void add_pickups(engine::World& world) {
    auto& parent = world.create_object("Pickups");
    auto& spawner = world.create_object("PickUpsSpawner").add_component<PickUpsSpawner>();
    spawner.Pickups = {cash_pickup(), boost_pickup()};
    spawner.Parent = parent.handle();
}

} // namespace game
