#pragma once

#include "engine/core/GameHooks.hpp"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace game::bot {

// How a run played by the driver came out.
struct BotReport {
    std::string mode;
    int mission = 0;
    std::uint32_t seed = 1;
    // "won" or "lost" for a mission, "over" for an open mode's natural end,
    // "stopped" when the minutes ran out first, "error" when the run could
    // not be set up.
    std::string result;
    std::string reason;
    float score = 0;
    float distance_km = 0;
    int close_calls = 0;
    int combos = 0;
    int best_combo = 0;
    int crashes = 0;
    int cash = 0;
    // Seconds left on the clock of a timed run when it ended; none otherwise.
    std::optional<float> time_left;
    double seconds = 0;
    long long frames = 0;

    std::string to_json() const;
};

// One run from its first frame to its end, with the driver at the wheel: an
// open mode from the launch options, or a story mission chosen on the
// mission screen as a player would, then played until it is won or lost.
class BotRun {
public:
    static BotReport play(engine::World& world, const engine::BotRequest& request,
                          const std::function<void()>& next_frame);
};

} // namespace game::bot
