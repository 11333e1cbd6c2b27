/*
 * Assembles a run: session, run controller, screens, cars, light, camera, road, traffic, pickups
 * and replay. The session comes first because its map and mode choose the road. The run controller
 * must exist before the screens are wired to it, and the screens before the cars, which take their
 * readouts from them. The later helpers mostly fill in fields of the same controller.
 */
#include "game/scenes/GameplayScene.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/scenes/GameplayHud.hpp"
#include "game/scenes/PersistentObjects.hpp"
#include "game/scenes/PlayerCars.hpp"
#include "game/scenes/ReplaySetup.hpp"
#include "game/scenes/RewardsSetup.hpp"
#include "game/scenes/RoadTemplates.hpp"
#include "game/scenes/TrafficSetup.hpp"
#include "game/vehicle/KeyboardControls.hpp"
#include "game/world/Terrainmanager.hpp"

namespace game {
namespace {

void add_sky_and_sun(engine::World& world, GameManager& run) {
    auto& sun = world.create_object("Sun");
    sun.set_euler_angles({50, -30, 0});
    auto& light = sun.add_component<engine::Light>();
    light.color = {1.0f, 0.96f, 0.88f};
    light.intensity = 1.1f;
    run.Sun = sun.handle();
    run.SB_Day = "SB_Day";
    run.SB_Night = "SB_Night";
}

void add_top_camera(engine::World& world, GameManager& run) {
    auto& top = world.create_object("Main Camera");
    top.set_tag("MainCamera");
    top.set_position({0, 6.5f, -17.5f});
    top.set_euler_angles({12, 0, 0});
    top.add_component<engine::Camera>().field_of_view = 60;
    auto& follow = top.add_component<cameraMovement>();
    follow.height = 6.5f;
    follow.Cam_Player_Distance = 17.0f;
    // The first slot holds this camera; the second stays an empty handle here.
    run.cams = {engine::handle_of(*top.get_component<engine::Camera>()), {}};
}

// Both the apron and the segment templates take the same two_way value, so the start matches the
// road that follows it.
void add_road_streaming(engine::World& world, int map_index, bool two_way) {
    add_start_apron(world, map_index, two_way);
    auto& roads = world.create_object("Roads");
    auto& terrain = world.create_object("Terrainmanager").add_component<Terrainmanager>();
    terrain.TerrainTemplates = road_segment_templates(two_way);
    terrain.Parent = roads.handle();
    terrain.ParticlesSystems = add_weather_effects(world);
}

} // namespace

void build_gameplay_scene(engine::World& world) {
    const auto& session = add_persistent_objects(world, true);
    const int map_index = session.MapIndex;
    // Mode 2 is the two-way run, as LaunchOptions writes it; the other modes get the one-way road.
    const bool two_way = session.GameMode == 2;

    auto& controller = world.create_object("GameManager");
    auto& run = controller.add_component<GameManager>();
    controller.add_component<KeyboardControls>();
    const CarReadouts readouts = build_gameplay_hud(world, run);
    // The index passed is also the position in PlayerCars, so the order here must stay the garage
    // order.
    for (int car = 0; car < 4; ++car) {
        run.PlayerCars.push_back(add_player_car(world, car, readouts).handle());
    }
    run.CheckPoint = checkpoint_gate_template();
    run.FinshPoint = finish_gate_template();
    add_sky_and_sun(world, run);
    add_top_camera(world, run);
    add_road_streaming(world, map_index, two_way);
    add_traffic(world, run, *readouts.canvas);
    add_pickups(world);
    add_replay(world, run);
}

} // namespace game
