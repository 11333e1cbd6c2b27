#pragma once

#include "game/bot/RoadView.hpp"

#include <cstdint>
#include <unordered_map>

namespace engine {
class World;
}

namespace game::bot {

// Looks at the running game as a player at the wheel does: the own car and
// its gauges, the traffic and the pickups ahead, the goal of the run. How a
// car moves is judged from where it was at the last look, as an eye would.
class RoadWatcher {
public:
    RoadView look(const engine::World& world);

private:
    struct Sighting {
        float x = 0;
        float z = 0;
        float pace = 0;
        float drift = 0;
        double at = 0;
    };
    // By object id, which is never reused within a world.
    std::unordered_map<std::uint64_t, Sighting> seen;

    SeenCar judge(std::uint64_t id, float x, float z, double now);
};

} // namespace game::bot
