#pragma once

#include <string>

namespace engine {
class World;
}

namespace game {

// The run as a line of text for the digests that prove a replay true: the
// score, lives, speed, boost, close calls, cash, traffic and whether it is
// over. Floats are written exactly (hexadecimal), so the least drift shows.
// Empty outside a run.
std::string run_state_text(engine::World& world);

} // namespace game
