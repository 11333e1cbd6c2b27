#pragma once

#include <cstdint>
#include <vector>

namespace game::bot {

// A traffic car as the driver sees it: where it is, how big it is and how it
// moves, in metres and metres per second.
struct SeenCar {
    std::uint64_t id = 0;
    float x = 0;
    float z = 0;
    float half_width = 1;
    float half_length = 2;
    // Along the road; negative for a car coming the other way.
    float pace = 0;
    // Sideways, while it changes lane.
    float drift = 0;
};

// Something lying on the road that is worth driving over.
struct SeenPickup {
    float x = 0;
    float z = 0;
    bool boost = false;
};

// What the goal of the run asks of the driver, as the mission's instruction
// and the mission display tell a player.
enum class Goal { Survive, CloseCalls, Combo, Distance, Checkpoints, Clock };

// One look at the road: the player's car, its gauges and what is around it.
struct RoadView {
    bool driving = false; // a car on the road that answers the controls
    float x = 0;
    float z = 0;
    float half_width = 1;
    float half_length = 2.25f;
    // Speed in speedometer units, and what the car makes of it.
    float speed = 0;
    float top_speed = 105;
    float steering = 0;
    float steering_force = 3;
    float boost_tank = 0;
    bool boosting = false;
    bool braking = false;
    bool accelerating = false;
    bool two_way = false;
    Goal goal = Goal::Survive;
    // Seconds on the run's clock; only timed runs have one.
    bool timed = false;
    float time_left = 0;
    std::vector<SeenCar> traffic;
    std::vector<SeenPickup> pickups;
};

} // namespace game::bot
