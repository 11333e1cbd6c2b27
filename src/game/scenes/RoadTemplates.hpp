#pragma once

#include "engine/core/World.hpp"

#include <vector>

namespace game {

// Road geometry shared by the templates and the rules.
namespace road {
constexpr float segment_length = 400.0f;
constexpr float half_width = 10.0f; // lanes at -7.5, -2.5, 2.5, 7.5
constexpr float fence_x = 10.4f;
// Where a run starts, and where a revive puts the car back: the centre of a
// lane, never the line between two where every passing car is a close call.
constexpr float start_x = 2.5f;
constexpr int scenery_layer = 0;
} // namespace road

// The sixteen road segments, four per map in map order (highway, desert,
// forest, snow). Each is 400 m long from its own z, joins the next without a
// seam and carries its fences, tagged "Left_Fence" and "Right_Fence". A
// two-way road has a double solid centre line where the others have their
// middle dashes.
std::vector<engine::Template> road_segment_templates(bool two_way);

// A stretch of road behind the start, so the chase camera never looks into
// the void before the first segment.
void add_start_apron(engine::World& world, int map_index, bool two_way);

// The weather effects indexed by the session's WeatherIndex: leaves (0), dust
// (1), rain (2), snow (3); all inactive.
std::vector<engine::Handle<engine::GameObject>> add_weather_effects(engine::World& world);

} // namespace game
