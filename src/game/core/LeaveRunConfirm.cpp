/*
 * Holds a restart or exit request from the pause panel until the player answers the dialog. Asking
 * stores the choice in pending_ and shows the dialog; confirming passes it to the current
 * GameManager, and cancelling drops it.
 */
#include "game/core/LeaveRunConfirm.hpp"

#include "game/core/GameManager.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"

#include <utility>

namespace game {

void LeaveRunConfirm::on_start() {
    show(Dialog, false);
}

// Active itself yet not in the hierarchy means that a parent was hidden around the open dialog.
void LeaveRunConfirm::on_update() {
    // Resumed with the question open (P, Start): the next pause starts without it.
    if (Dialog && Dialog->active_self() && !Dialog->active_in_hierarchy()) {
        pending_ = Leave::None;
        show(Dialog, false);
    }
}

void LeaveRunConfirm::AskRestart() {
    ask(Leave::Restart);
}

void LeaveRunConfirm::AskMenu() {
    ask(Leave::Menu);
}

void LeaveRunConfirm::ask(Leave leave) {
    sound::click();
    pending_ = leave;
    show(Dialog, true);
}

void LeaveRunConfirm::ConfirmLeave() {
    // Reads and clears the choice in one step, so a second tap before the scene changes finds None
    // and does nothing.
    const Leave leave = std::exchange(pending_, Leave::None);
    auto* run = GameManager::GM.get();
    if (leave == Leave::None || !run) {
        return;
    }
    // The dialog goes with the scene; the run's own operations send their events.
    if (leave == Leave::Restart) {
        run->RestartGame();
    } else {
        run->ExitGame();
    }
}

void LeaveRunConfirm::CancelLeave() {
    // With neither a choice nor a visible dialog there is nothing to cancel, so not even the click
    // sounds.
    if (pending_ == Leave::None && !is_shown(Dialog)) {
        return;
    }
    sound::click();
    pending_ = Leave::None;
    show(Dialog, false);
}

void LeaveRunConfirm::describe(engine::TypeBuilder<LeaveRunConfirm>& type) {
    type.method("AskRestart", &LeaveRunConfirm::AskRestart)
        .method("AskMenu", &LeaveRunConfirm::AskMenu)
        .method("ConfirmLeave", &LeaveRunConfirm::ConfirmLeave)
        .method("CancelLeave", &LeaveRunConfirm::CancelLeave)
        .wire("Dialog", &LeaveRunConfirm::Dialog)
        .property("Dialog", [](const LeaveRunConfirm& self) { return is_shown(self.Dialog); });
}

} // namespace game
