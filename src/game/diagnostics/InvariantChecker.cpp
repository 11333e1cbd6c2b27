/*
 * Tests the running game's rules at the end of each tick and keeps a description of the first one
 * broken. end_frame calls check, which runs the traffic, lane-change, earnings and height tests in
 * turn and stops at the first problem. The lane and earnings tests compare the present tick with
 * what seen_ and lanes_ remember, so they rely on being run every tick. That memory belongs to one
 * run, identified by its object number.
 */
#include "game/diagnostics/InvariantChecker.hpp"

#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/services/Store.hpp"
#include "game/core/GameManager.hpp"
#include "game/world/ChangeLane.hpp"
#include "game/world/TrafficMovement.hpp"

#include <fmt/format.h>
#include <utility>

namespace game {

void InvariantChecker::end_frame(engine::World& world) {
    ++ticks_checked_;
    // Ticks are still counted after a breach, but nothing more is tested, so the first message is
    // never overwritten. It also means an early return in check may leave later tests' memory out
    // of date without harm.
    if (breach_) {
        return;
    }
    if (auto problem = check(world)) {
        breach_ = fmt::format("frame {}: {}", world.time().frame_count, *problem);
    }
}

std::optional<std::string> InvariantChecker::check(engine::World& world) {
    const auto* run = GameManager::GM.get();
    if (!run) {
        // Forgets the last run, so the next one is not compared with its values.
        seen_ = {};
        return std::nullopt;
    }
    // Once the run is over its cars go without being counted off.
    if (auto problem = run->IsGameOver ? std::nullopt : check_traffic(world, *run)) {
        return problem;
    }
    if (auto problem = check_lane_changes(world)) {
        return problem;
    }
    if (auto problem = check_earnings(world, *run)) {
        return problem;
    }
    return check_heights(world, *run);
}

std::optional<std::string> InvariantChecker::check_traffic(engine::World& world,
                                                           const GameManager& run) const {
    const auto alive = world.find_components<TrafficMovement>(true).size();
    const int counted = run.NumberOfCarsInTrafic;
    if (counted < 0 || counted > most_traffic) {
        return fmt::format("the live traffic count {} is outside 0..{} ({} cars alive)", counted,
                           most_traffic, alive);
    }
    // The range test above has already returned for a negative count, so this cast cannot wrap
    // round.
    if (static_cast<std::size_t>(counted) != alive) {
        return fmt::format("the live traffic count {} differs from the {} traffic cars alive",
                           counted, alive);
    }
    return std::nullopt;
}

std::optional<std::string> InvariantChecker::check_lane_changes(engine::World& world) {
    const auto run = GameManager::GM ? GameManager::GM->game_object().id() : 0;
    if (lanes_.run != run) {
        lanes_ = LanesSeen{};
        lanes_.run = run;
    }
    std::set<std::uint64_t> changing;
    std::string deciding;
    int decisions = 0;
    for (const auto* lane_change : world.find_components<ChangeLane>()) {
        const auto id = lane_change->game_object().id();
        // insert reports true only the first time an id is added, so each lane-changer frees the
        // token once per run. The token is a flag, not a count: two first runs in the same tick
        // still allow only one change.
        if (lane_change->started() && lanes_.started.insert(id).second) {
            lanes_.token_free = true;
        }
        if (!lane_change->is_changing()) {
            continue;
        }
        changing.insert(id);
        // A car counts as deciding only if it was not changing at the last tick, so one slide is
        // counted once. The old set must therefore stay in place until the loop ends.
        if (!lanes_.changing.contains(id)) {
            deciding += fmt::format("{}{} at x {:.2f}", decisions ? ", " : "",
                                    lane_change->game_object().name(),
                                    lane_change->game_object().position().x);
            ++decisions;
        }
    }
    lanes_.changing = std::move(changing);
    if (decisions == 0) {
        return std::nullopt;
    }
    // Read before it is cleared, because a decision uses up the token and the test below needs its
    // earlier state.
    const bool token_was_free = lanes_.token_free;
    lanes_.token_free = false;
    if (decisions > 1) {
        return fmt::format("{} traffic cars took one lane-change token: {}", decisions, deciding);
    }
    if (!token_was_free) {
        return fmt::format("a traffic car started a lane change while the token was held: {}",
                           deciding);
    }
    return std::nullopt;
}

std::optional<std::string> InvariantChecker::check_earnings(engine::World& world,
                                                            const GameManager& run) {
    const auto* store = world.service<engine::Store>();
    const RunSeen now{run.game_object().id(), run.score, run.CashCollected,
                      store ? store->get_int("Cash") : 0};
    const RunSeen before = seen_;
    // Replaced before the comparisons return, so each tick is measured against the one just before
    // it. Without a store, cash reads 0 on both sides and passes.
    seen_ = now;
    if (before.run != run.game_object().id()) {
        return std::nullopt; // a new run starts from its own values
    }
    if (now.score < before.score) {
        return fmt::format("the score went down from {:.2f} to {:.2f}", before.score, now.score);
    }
    if (now.cash_collected < before.cash_collected) {
        return fmt::format("the cash collected went down from {} to {}", before.cash_collected,
                           now.cash_collected);
    }
    if (now.cash < before.cash) {
        return fmt::format("the player's cash went down from {} to {} during a run", before.cash,
                           now.cash);
    }
    return std::nullopt;
}

std::optional<std::string> InvariantChecker::check_heights(engine::World& world,
                                                           const GameManager& run) const {
    // Only the message uses this height. The test itself measures from y 0: an object at -0.5
    // passes and one at -0.51 is reported.
    const float road = run.Player ? run.Player->position().y : 0.0f;
    for (const auto* collider : world.find_components<engine::Collider>()) {
        const auto& object = collider->game_object();
        const float y = object.position().y;
        if (y < -road_tolerance) {
            return fmt::format("{} fell below the road: y {:.2f} (the car is at {:.2f})",
                               object.name(), y, road);
        }
    }
    return std::nullopt;
}

} // namespace game
