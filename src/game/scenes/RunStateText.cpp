/*
 * Writes the current run's counters, speed and end flags as one line of text, or an empty string
 * when there is no run.
 */
#include "game/scenes/RunStateText.hpp"

#include "game/core/GameManager.hpp"

#include <fmt/format.h>

namespace game {

std::string run_state_text(engine::World&) {
    const auto* run = GameManager::GM.get();
    if (!run) {
        return {};
    }
    // Hexadecimal floats keep every bit, so even the smallest difference shows.
    return fmt::format("score {:a} lives {} speed {:a} nos {:a} close {} cash {} traffic {} "
                       "endpoint {} failed {} over {}",
                       run->score, run->PlayerLives, run->_speed, run->NOS_Available,
                       run->CloseOvertakes, run->CashCollected, run->NumberOfCarsInTrafic,
                       run->EndPoint, run->LevelFailed, run->IsGameOver);
}

} // namespace game
