/*
 * Models the road for each map, the apron behind the start and the weather emitters. A template
 * stores only its map, variant and traffic mode; its build function then lays the road first and
 * scatters scenery beside it. Scenery comes from a generator seeded by map and variant, so
 * variants differ while repeated builds of one template match. The apron reuses the road code but
 * has no scenery. Segment geometry starts at the root's own z and runs forward, which is why boxes
 * along the full length are centred on half of it.
 */
#include "game/scenes/RoadTemplates.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "game/scenes/SceneKit.hpp"

#include <random>

namespace game {
namespace {

using engine::MeshShape;
using kit::box;
using kit::Colour;
using kit::rgb;
using kit::shape;

struct MapLook {
    Colour ground;
    Colour shoulder;
    Colour asphalt;
    Colour fence;
};

// The default case serves map 1 and also catches any number without a look of its own.
MapLook look_of(int map) {
    switch (map) {
    case 2: // desert
        return {rgb(214, 178, 118), rgb(196, 160, 102), rgb(82, 78, 74), rgb(140, 110, 80)};
    case 3: // forest
        return {rgb(58, 102, 48), rgb(86, 84, 70), rgb(54, 56, 60), rgb(110, 86, 60)};
    case 4: // snow
        return {rgb(236, 240, 246), rgb(200, 206, 214), rgb(70, 74, 80), rgb(150, 156, 166)};
    default: // highway through the suburbs
        return {rgb(92, 148, 70), rgb(150, 150, 146), rgb(62, 64, 68), rgb(190, 192, 196)};
    }
}

void add_fence(engine::GameObject& segment, float x, const char* name, const char* tag,
               const Colour& colour) {
    // At x = 10.4 the fence spans 10.25 to 10.55, just outside the asphalt's edge at 10. The
    // collider below repeats the box's size, so the two must change together.
    auto& fence = box(segment, name, {x, 0.5f, road::segment_length / 2},
                      {0.3f, 1.0f, road::segment_length}, colour);
    fence.set_tag(tag);
    fence.add_component<engine::BoxCollider>(glm::vec3(0.3f, 1.0f, road::segment_length));
    // Posts every 10 m make the speed readable.
    for (float z = 5; z < road::segment_length; z += 10) {
        // Posts are children of the fence, whose origin is the segment's middle, so half the
        // length is taken off: z = 5 becomes -195 and z = 395 becomes 195.
        box(fence, "Post", {0.0f, 0.2f, z - road::segment_length / 2}, {0.35f, 1.4f, 0.35f},
            colour * 0.8f);
    }
}

void add_road(engine::GameObject& segment, const MapLook& look, bool two_way) {
    const float mid = road::segment_length / 2;
    // The top faces step down outwards, asphalt at 0, shoulder at -0.01 and ground at -0.05, so no
    // two surfaces share a plane.
    auto& asphalt = box(segment, "Asphalt", {0.0f, -0.05f, mid},
                        {road::half_width * 2, 0.1f, road::segment_length}, look.asphalt);
    asphalt.get_component<engine::MeshRenderer>()->material = "lane_markings";
    // Each strip begins where the last one ends: the shoulder covers 10 to 13 m from the middle,
    // the ground 13 to 213.
    box(segment, "Shoulder L", {-road::half_width - 1.5f, -0.06f, mid},
        {3.0f, 0.1f, road::segment_length}, look.shoulder);
    box(segment, "Shoulder R", {road::half_width + 1.5f, -0.06f, mid},
        {3.0f, 0.1f, road::segment_length}, look.shoulder);
    box(segment, "Ground L", {-road::half_width - 103.0f, -0.1f, mid},
        {200.0f, 0.1f, road::segment_length}, look.ground);
    box(segment, "Ground R", {road::half_width + 103.0f, -0.1f, mid},
        {200.0f, 0.1f, road::segment_length}, look.ground);
    // Dashed lane lines and the edge lines, as separate strips so they read at a distance.
    for (float x : {-5.0f, 0.0f, 5.0f}) {
        // The exact comparison is sound because x is taken straight from the list, not calculated.
        if (two_way && x == 0.0f) {
            continue;
        }
        for (float z = 0; z < road::segment_length; z += 12) {
            // A box is placed by its centre, so z + 3 makes a 6 m dash start at z; with a step of
            // 12 that leaves gaps of 6 m.
            box(segment, "Dash", {x, 0.01f, z + 3}, {0.2f, 0.02f, 6.0f}, rgb(235, 235, 225), false);
        }
    }
    for (float x : {-road::half_width + 0.3f, road::half_width - 0.3f}) {
        box(segment, "Edge line", {x, 0.01f, mid}, {0.2f, 0.02f, road::segment_length},
            rgb(240, 210, 80));
    }
    // With oncoming traffic a double solid line parts the two halves.
    if (two_way) {
        for (float x : {-0.2f, 0.2f}) {
            // Strips 0.15 wide at -0.2 and 0.2 leave 0.25 m of asphalt between them, in the place
            // of the dashes skipped above.
            box(segment, "Centre line", {x, 0.01f, mid}, {0.15f, 0.02f, road::segment_length},
                rgb(240, 210, 80));
        }
    }
    add_fence(segment, -road::fence_x, "Left Fence", "Left_Fence", look.fence);
    add_fence(segment, road::fence_x, "Right Fence", "Right_Fence", look.fence);
}

// Every part scales with height. For 10 m the trunk stands from 0 to 4; a pine's cone spans 2 to
// 10 and hides the upper trunk, while a round crown spans 4 to 9 and rests on its top.
void add_tree(engine::GameObject& segment, glm::vec3 at, float height, Colour leaves, bool pine) {
    auto& tree = segment.world().create_object("Tree", &segment);
    tree.set_local_position(at);
    shape(tree, "Trunk", MeshShape::Cylinder, {0, height * 0.2f, 0}, {0.4f, height * 0.4f, 0.4f},
          rgb(96, 66, 40));
    if (pine) {
        shape(tree, "Crown", MeshShape::Cone, {0, height * 0.6f, 0},
              {height * 0.45f, height * 0.8f, height * 0.45f}, leaves);
    } else {
        shape(tree, "Crown", MeshShape::Sphere, {0, height * 0.65f, 0},
              {height * 0.55f, height * 0.5f, height * 0.55f}, leaves);
    }
}

// The generator is taken by reference, so a house advances the segment's sequence and affects
// everything placed after it.
void add_house(engine::GameObject& segment, glm::vec3 at, std::mt19937& random) {
    static const Colour walls[] = {rgb(232, 220, 196), rgb(200, 210, 226), rgb(238, 196, 170),
                                   rgb(214, 232, 206)};
    static const Colour roofs[] = {rgb(160, 64, 52), rgb(80, 84, 96), rgb(122, 86, 64)};
    auto& house = segment.world().create_object("House", &segment);
    house.set_local_position(at);
    // Whole-metre sizes: 7 to 11 wide, 8 to 11 deep and 4 to 6 high.
    const float w = 7.0f + static_cast<float>(random() % 5);
    const float d = 8.0f + static_cast<float>(random() % 4);
    const float h = 4.0f + static_cast<float>(random() % 3);
    box(house, "Walls", {0, h / 2, 0}, {w, h, d}, walls[random() % 4]);
    // Raising the 2.4 m high wedge by 1.2 sets its base on the walls, with 0.3 m of overhang on
    // each side.
    shape(house, "Roof", MeshShape::Wedge, {0, h + 1.2f, 0}, {w + 0.6f, 2.4f, d + 0.6f},
          roofs[random() % 3]);
    // The window goes on the wall that faces the road: +x for a house on the left, -x for one on
    // the right. The extra 0.01 makes it stand proud of the wall.
    box(house, "Window", {at.x < 0 ? w / 2 + 0.01f : -w / 2 - 0.01f, h * 0.55f, 0},
        {0.05f, 1.2f, 1.8f}, rgb(255, 226, 140), true);
}

void add_scenery(engine::GameObject& segment, int map, int variant) {
    // Each map and variant gets its own seed, for example 212 for map 2, variant 1. Adding,
    // removing or reordering a draw below changes all the scenery that follows it in the segment.
    std::mt19937 random(static_cast<unsigned>(map * 97 + variant * 13 + 5));
    auto uniform = [&random](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    const float side_start = road::half_width + 6.0f;
    // Both sides share one z per row; the gap to the next row is drawn afresh, between 18 and 40
    // m.
    for (float z = uniform(5, 25); z < road::segment_length; z += uniform(18, 40)) {
        for (float side : {-1.0f, 1.0f}) {
            // Starts 16 m out, beyond the fence and shoulder, and reaches 46. It is drawn even
            // when a house is placed and ignores it, so it still uses up a number.
            const float x = side * (side_start + uniform(0, 30));
            switch (map) {
            case 1:
                if (random() % 3 == 0) {
                    // House centres lie 20 to 30 m out, so even an 11 m wide house keeps its wall
                    // at least 14.5 m from the middle of the road.
                    add_house(segment, {side * (side_start + uniform(4, 14)), 0, z}, random);
                } else {
                    add_tree(segment, {x, 0, z}, uniform(5, 9), rgb(66, 132, 60), false);
                }
                break;
            case 2:
                if (random() % 2 == 0) {
                    // The centre is sunk 1 m, so a sphere 4 to 8 m high shows only its top 1 to 3
                    // m as a mound.
                    shape(segment, "Dune", MeshShape::Sphere, {x * 1.5f, -1.0f, z},
                          {uniform(14, 30), uniform(4, 8), uniform(14, 30)}, rgb(222, 186, 124));
                } else {
                    box(segment, "Rock", {x, 0.8f, z},
                        {uniform(1.5f, 4), uniform(1, 3), uniform(1.5f, 4)}, rgb(150, 104, 72));
                }
                break;
            case 3:
                add_tree(segment, {x, 0, z}, uniform(9, 15), rgb(34, 92, 42), random() % 2 == 0);
                // Multiplying by side pushes this second tree away from the road on either side,
                // which thickens the forest behind the first.
                add_tree(segment, {x + side * uniform(4, 10), 0, z + uniform(-6, 6)},
                         uniform(8, 14), rgb(46, 110, 50), true);
                break;
            default:
                add_tree(segment, {x, 0, z}, uniform(7, 12), rgb(226, 236, 240), true);
                if (random() % 3 == 0) {
                    shape(segment, "Snow drift", MeshShape::Sphere, {x * 1.2f, -0.4f, z + 8},
                          {uniform(6, 12), 2.0f, uniform(6, 12)}, rgb(246, 248, 252));
                }
                break;
            }
        }
    }
    // Street lights light the night; every segment has them at the same spacing.
    for (float z = 20; z < road::segment_length; z += 50) {
        // Lights stand at 20, 70 and so on to 370; the next segment's first is again 50 m on,
        // because 50 divides the 400 m length. The pole is at x = 11.6, so the lamp, 3 m inwards,
        // hangs at 8.6 over the outer right lane.
        auto& pole = box(segment, "Street light", {road::fence_x + 1.2f, 4.0f, z},
                         {0.25f, 8.0f, 0.25f}, rgb(120, 124, 130));
        box(pole, "Arm", {-1.6f, 3.9f, 0}, {3.2f, 0.2f, 0.3f}, rgb(120, 124, 130));
        box(pole, "Lamp", {-3.0f, 3.7f, 0}, {0.8f, 0.2f, 0.5f}, rgb(255, 236, 180), true);
    }
}

engine::Template segment_template(int map, int variant, bool two_way) {
    // The values are captured by copy because the build function outlives this call.
    return {"Road " + std::to_string(map) + "." + std::to_string(variant),
            [map, variant, two_way](engine::GameObject& root) {
                root.set_tag("Road");
                const MapLook look = look_of(map);
                add_road(root, look, two_way);
                add_scenery(root, map, variant);
            }};
}

} // namespace

std::vector<engine::Template> road_segment_templates(bool two_way) {
    std::vector<engine::Template> templates;
    for (int map = 1; map <= 4; ++map) {
        for (int variant = 0; variant < 4; ++variant) {
            // The position in the list is (map - 1) * 4 + variant, so map 3, variant 2 is at 10;
            // swapping the loops would break lookups by map.
            templates.push_back(segment_template(map, variant, two_way));
        }
    }
    return templates;
}

void add_start_apron(engine::World& world, int map_index, bool two_way) {
    auto& apron = world.create_object("Start apron");
    // One segment length back, the apron fills z = -400 to 0 and meets a segment placed at 0.
    apron.set_position({0, 0, -road::segment_length});
    add_road(apron, look_of(map_index < 1 || map_index > 4 ? 1 : map_index), two_way);
}

std::vector<engine::Handle<engine::GameObject>> add_weather_effects(engine::World& world) {
    struct Effect {
        const char* name;
        engine::ParticleKind kind;
        Colour colour;
        int rate;
    };
    // The handles are returned in this order and picked by index, so a new effect belongs at the
    // end.
    const Effect effects[] = {
        {"Falling leaves", engine::ParticleKind::Leaves, rgb(196, 150, 60), 80},
        {"Blowing dust", engine::ParticleKind::Dust, rgb(220, 190, 140, 0.5f), 160},
        {"Rain", engine::ParticleKind::Rain, rgb(180, 200, 230, 0.6f), 1400},
        {"Snowfall", engine::ParticleKind::Snow, rgb(250, 250, 255), 900},
    };
    auto& parent = world.create_object("Weather");
    std::vector<engine::Handle<engine::GameObject>> handles;
    for (const auto& effect : effects) {
        auto& object = world.create_object(effect.name, &parent);
        auto& emitter = object.add_component<engine::ParticleEmitter>(
            effect.kind, glm::vec3(40.0f, 20.0f, 60.0f), effect.colour, effect.rate);
        emitter.around_camera = true;
        object.set_active(false);
        handles.push_back(object.handle());
    }
    return handles;
}

} // namespace game
