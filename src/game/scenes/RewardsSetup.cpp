#include "game/scenes/RewardsSetup.hpp"

namespace game {

void add_pickups_and_results(engine::World& /*world*/, GameManager& /*run*/,
                             engine::GameObject& /*canvas*/) {}

} // namespace game
