#pragma once

#include "engine/record/RunRecording.hpp"

#include <functional>
#include <string>

namespace engine {

class World;

// Digests of the game's state, one per part, so a replay that drifts can be
// told where: every live object's name, activity and world pose in scene
// order; the game's own account of its run; the random source; the stored
// values; the clock (ticks, game time, time scale). Floats go in by their
// bits, so the least difference shows.
class StateDigest {
public:
    // The game's run state as text (score, lives, speed, ...); may be empty.
    using RunState = std::function<std::string(World&)>;

    static RunRecording::Digest take(World& world, const RunState& run_state);
    // The names of the parts that differ, joined with ", ".
    static std::string differing_parts(const RunRecording::Digest& expected,
                                       const RunRecording::Digest& actual);
};

} // namespace engine
