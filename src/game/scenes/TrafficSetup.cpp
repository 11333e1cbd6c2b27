#include "game/scenes/TrafficSetup.hpp"

namespace game {

void add_traffic(engine::World& /*world*/, GameManager& /*run*/, engine::GameObject& /*canvas*/) {}

} // namespace game
