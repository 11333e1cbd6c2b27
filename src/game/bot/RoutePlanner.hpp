#pragma once

#include "game/bot/RoadView.hpp"

#include <vector>

namespace game::bot {

// What the driver means to do for the next moments.
struct Plan {
    float lane = 2.5f; // the x to steer for
    bool brake = false;
    bool boost = false;
    // Seconds until the chosen line meets a car at a speed that wrecks the
    // car, as far as the driver can foresee; the look-ahead when none does.
    float clear_for = 0;
};

// Chooses a lane (and whether to brake) by playing each choice forward for a
// couple of seconds against where the traffic is heading: the line that
// stays clear longest wins, then the one with more close calls, pickups and
// distance, as the goal of the run values them.
class RoutePlanner {
public:
    Plan plan(const RoadView& view);

    // Seconds played forward. Oncoming traffic closes in fast enough that a
    // pass on its side of the road must be seen through to its end.
    static constexpr float look_ahead = 2.5f;
    static constexpr float look_ahead_two_way = 4.0f;
    static float horizon(const RoadView& view) {
        return view.two_way ? look_ahead_two_way : look_ahead;
    }

private:
    struct Outcome {
        float clear_for = 0;
        int bumps = 0;
        int close_calls = 0;
        int boosts = 0;
        int cash = 0;
        float metres = 0;
        // How near the line passes beside other cars, summed over the frames.
        float squeeze = 0;
    };

    float current_lane = 2.5f;
    bool has_lane = false;

    Outcome play_forward(const RoadView& view, float lane, bool brake) const;
    float value_of(const RoadView& view, const Outcome& outcome, float lane, bool brake) const;
};

} // namespace game::bot
