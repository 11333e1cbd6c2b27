#include "game/bot/BotDriver.hpp"

#include "engine/core/World.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"

#include <algorithm>

namespace game::bot {

void BotDriver::count(int lives_now, int combo_now) {
    // A crash takes one life; the clock running out or a declined offer
    // takes them all at once, and is no crash.
    if (lives >= 0 && lives_now == lives - 1) {
        ++counted.crashes;
    }
    lives = lives_now;
    if (combo_now >= 2 && streak < 2) {
        ++counted.combos;
    }
    streak = combo_now;
    counted.best_combo = std::max(counted.best_combo, combo_now);
}

void BotDriver::press(const Held& wanted) {
    auto& run = *GameManager::GM;
    // Let go before pressing, so that gas and brake never fight for a frame.
    if (held.brake && !wanted.brake) {
        run.ToggleBrake(false);
    }
    if (held.boost && !wanted.boost) {
        run.ToggleNOS(false);
    }
    if (held.gas != wanted.gas) {
        run.ToggleAcceleration(wanted.gas);
    }
    if (!held.brake && wanted.brake) {
        run.ToggleBrake(true);
    }
    // Pressing the gas lets go of the boost, so the boost comes after it.
    if (wanted.boost && (!held.boost || held.gas != wanted.gas)) {
        run.ToggleNOS(true);
    }
    if (held.left != wanted.left) {
        run.ToggleLeft(wanted.left);
    }
    if (held.right != wanted.right) {
        run.ToggleRight(wanted.right);
    }
    held = wanted;
}

void BotDriver::drive(engine::World& world) {
    auto* run = GameManager::GM.get();
    auto* settings = OverAllGameManager::OA_GM.get();
    if (!run || !settings || run->IsGameOver) {
        return;
    }
    count(run->PlayerLives, CloseCallBonusScript::combos);
    if (!buttons_chosen) {
        // The pause panel's choice: the driver steers with the buttons.
        if (settings->ControlType_obj != ControlType::Buttons) {
            run->ChangeControlToButton();
        }
        buttons_chosen = true;
    }
    if (run->RevivePanel && run->RevivePanel->active_self()) {
        run->hideRevive(); // the offer's "no thanks"
        return;
    }
    const RoadView view = watcher.look(world);
    if (view.driving && view.timed) {
        counted.time_left = view.time_left;
    }
    Held wanted;
    wanted.gas = true;
    if (view.driving) {
        const Plan plan = planner.plan(view);
        const SteeringControl steering(view.steering_force, view.top_speed);
        const Press steer = steering.towards(view.x, view.steering, plan.lane, view.speed);
        wanted.left = steer == Press::Left;
        wanted.right = steer == Press::Right;
        wanted.brake = plan.brake;
        wanted.gas = !plan.brake;
        wanted.boost = plan.boost;
    }
    press(wanted);
}

} // namespace game::bot
