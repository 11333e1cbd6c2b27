#pragma once

#include "game/bot/RoadWatcher.hpp"
#include "game/bot/RoutePlanner.hpp"
#include "game/bot/SteeringControl.hpp"

namespace engine {
class World;
}

namespace game::bot {

// What the driver has counted over the run.
struct DrivingLog {
    int crashes = 0;
    int combos = 0; // streaks of two close calls or more
    int best_combo = 0;
    // What the clock showed at the last look while driving, in a timed run.
    float time_left = 0;
};

// The game's own driver. Called once before every displayed frame, it looks
// at the road and holds or lets go of the on-screen controls through the run
// controller's relays, as a player's fingers do: steering buttons, gas,
// brake and boost. It turns down the offer of a video; a run that ends, ends.
class BotDriver {
public:
    void drive(engine::World& world);
    const DrivingLog& log() const { return counted; }

private:
    struct Held {
        bool left = false;
        bool right = false;
        bool gas = false;
        bool brake = false;
        bool boost = false;
    };

    RoadWatcher watcher;
    RoutePlanner planner;
    Held held;
    DrivingLog counted;
    int lives = -1;
    int streak = 0;
    bool buttons_chosen = false;

    void count(int lives_now, int combo_now);
    void press(const Held& wanted);
};

} // namespace game::bot
