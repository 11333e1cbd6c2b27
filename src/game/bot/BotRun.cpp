#include "game/bot/BotRun.hpp"

#include "engine/core/World.hpp"
#include "engine/services/Store.hpp"
#include "game/bot/BotDriver.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace game::bot {
namespace {

// The mission screen selects the newest unlocked mission a tenth of a
// second after it opens; this leaves it ample time.
constexpr int frames_to_choose = 60;

std::string mode_name(const OverAllGameManager& session) {
    if (session.CurrentLevelNo > 0 && session.GameMode == 3 &&
        session._MissionType != MissionType::OnlyTimer) {
        return "mission";
    }
    switch (session.GameMode) {
    case 2:
        return "two-way";
    case 3:
        return "time-attack";
    default:
        return session.TimerInSec == 1 ? "one-way" : "free-ride";
    }
}

// As a player would: the mission unlocked up to this one, its screen opened,
// its button the one the screen picks, then straight to the road.
bool choose_mission(engine::World& world, int mission, const std::function<void()>& next_frame) {
    if (auto* store = world.service<engine::Store>()) {
        store->set_int("LevelsUnlocked", mission);
    }
    if (!world.open_scene("Mission Selector")) {
        return false;
    }
    for (int i = 0; i < frames_to_choose; ++i) {
        next_frame();
        const auto* session = OverAllGameManager::OA_GM.get();
        if (session && session->CurrentLevelNo == mission) {
            return world.load_scene("Level_1");
        }
    }
    return false;
}

void read_outcome(BotReport& report, const GameManager& run, const DrivingLog& log) {
    report.score = run.score;
    report.distance_km = run.Player ? run.Player->position().z / 1000.0f : 0.0f;
    report.close_calls = run.CloseOvertakes;
    report.combos = log.combos;
    report.best_combo = log.best_combo;
    report.crashes = log.crashes;
    report.cash = run.CashCollected;
    if (OverAllGameManager::OA_GM && OverAllGameManager::OA_GM->GameMode == 3) {
        report.time_left = std::max(0.0f, log.time_left);
    }
}

} // namespace

std::string BotReport::to_json() const {
    nlohmann::ordered_json line;
    line["mode"] = mode;
    if (mission > 0) {
        line["mission"] = mission;
    }
    line["seed"] = seed;
    line["result"] = result;
    line["reason"] = reason;
    line["score"] = static_cast<long long>(std::floor(score));
    line["distance_km"] = std::round(static_cast<double>(distance_km) * 1000.0) / 1000.0;
    line["close_calls"] = close_calls;
    line["combos"] = combos;
    line["best_combo"] = best_combo;
    line["crashes"] = crashes;
    line["cash"] = cash;
    if (time_left) {
        line["time_left"] = std::round(static_cast<double>(*time_left) * 10.0) / 10.0;
    }
    line["seconds"] = std::round(seconds * 100.0) / 100.0;
    line["frames"] = frames;
    return line.dump();
}

BotReport BotRun::play(engine::World& world, const engine::BotRequest& request,
                       const std::function<void()>& next_frame) {
    BotReport report;
    report.mission = request.mission;
    report.seed = request.seed;
    const bool ready = request.mission > 0 ? choose_mission(world, request.mission, next_frame)
                                           : world.open_scene("Level_1");
    if (ready && request.mission > 0) {
        next_frame(); // the scene load happens at the end of this frame
    }
    auto* run = GameManager::GM.get();
    const auto* session = OverAllGameManager::OA_GM.get();
    if (!ready || !run || !session) {
        report.mode = request.mission > 0 ? "mission" : "unknown";
        report.result = "error";
        report.reason = "the run could not be set up";
        return report;
    }
    report.mode = mode_name(*session);

    BotDriver driver;
    const double start = world.time().time;
    const double limit = request.minutes * 60.0;
    // Game time stands still while an offer is up; the driver declines
    // those, and this bounds the run all the same.
    const long long most_frames = static_cast<long long>(limit * 60.0) * 2 + 60 * 60;
    // Game time adds up frame by frame; a hair's tolerance stops it on the
    // frame that reaches the limit rather than one after.
    while (!run->IsGameOver && world.time().time - start < limit - 1e-6 &&
           report.frames < most_frames) {
        driver.drive(world);
        next_frame();
        ++report.frames;
        run = GameManager::GM.get();
        if (!run) {
            break;
        }
    }
    report.seconds = world.time().time - start;
    if (!run) {
        report.result = "error";
        report.reason = "the run's scene went away";
        return report;
    }
    read_outcome(report, *run, driver.log());
    if (!run->IsGameOver) {
        report.result = "stopped";
        report.reason = "minutes";
    } else if (request.mission > 0) {
        report.result = run->MissionComplete_Total > 0 ? "won" : "lost";
        report.reason = run->MissionComplete_Total > 0 ? "goal"
                        : run->PlayerLives > 0         ? "crashes"
                                                       : "time out";
    } else {
        report.result = "over";
        report.reason = session->GameMode == 3 ? "time out" : "crashed";
    }
    return report;
}

} // namespace game::bot
