#pragma once

#include "engine/core/World.hpp"
#include "game/scenes/GameplayHud.hpp"

#include <cstdint>

namespace game {

// Physics layers of the gameplay scene.
namespace layers {
constexpr int traffic = 8;
constexpr int player = 9;
constexpr int pickups = 10;
constexpr std::uint32_t bit(int layer) {
    return 1u << layer;
}
} // namespace layers

// The four player cars in garage order, each inactive until the run
// controller picks one: its own body and colour, lights, boost flame, damage
// smoke, hood camera and the components that drive it.
engine::GameObject& add_player_car(engine::World& world, int index, const CarReadouts& readouts);

// The checkpoint gate (tagged "CheckPoint", placed turned 90 degrees about x)
// and the finish gate (tagged "FinishPoint").
engine::Template checkpoint_gate_template();
engine::Template finish_gate_template();

} // namespace game
