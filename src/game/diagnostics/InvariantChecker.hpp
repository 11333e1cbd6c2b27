#pragma once

#include "engine/core/System.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace game {

class GameManager;

// Checks after every tick what must always hold in a run, and keeps the
// first breach in words, with the frame and the values:
// - while the run goes on, its live traffic count equals the traffic cars
//   alive and stays within 0..20 (once it is over, its cars go uncounted);
// - each release of the lane-change token (a lane-changer's first run) lets
//   one traffic car decide to change lane, so no car starts a change while
//   the token is held; cars that decided earlier may still be sliding;
// - the run's score and cash collected, and the player's cash, never go down
//   while the run lasts (the only spending is in the menus, between runs);
// - no object of the run sinks below the road.
// Runs as a system of the world, so it sees each tick once it is complete.
class InvariantChecker : public engine::System {
public:
    static constexpr int most_traffic = 20;
    // Below the road's surface by more than this is a fall.
    static constexpr float road_tolerance = 0.5f;

    void end_frame(engine::World& world) override;

    const std::optional<std::string>& breach() const { return breach_; }
    std::uint64_t ticks_checked() const { return ticks_checked_; }

private:
    struct RunSeen {
        // Object numbers are never reused, as a freed address may be.
        std::uint64_t run = 0;
        float score = 0;
        int cash_collected = 0;
        int cash = 0;
    };

    std::optional<std::string> check(engine::World& world);
    std::optional<std::string> check_traffic(engine::World& world, const GameManager& run) const;
    std::optional<std::string> check_lane_changes(engine::World& world);
    std::optional<std::string> check_earnings(engine::World& world, const GameManager& run);
    std::optional<std::string> check_heights(engine::World& world, const GameManager& run) const;

    struct LanesSeen {
        std::uint64_t run = 0;
        // Object numbers of the cars whose lane-changer has had its first run,
        // and of those sliding at the last tick.
        std::set<std::uint64_t> started;
        std::set<std::uint64_t> changing;
        bool token_free = false;
    };

    RunSeen seen_;
    LanesSeen lanes_;
    std::optional<std::string> breach_;
    std::uint64_t ticks_checked_ = 0;
};

} // namespace game
