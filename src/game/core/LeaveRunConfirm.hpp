#pragma once

#include "engine/core/World.hpp"

namespace game {

// RESTART and MENU on the pause panel throw the run away, so they ask first
// ("Leave this run?"), as the main menu's QUIT does; one tap alone never
// loses a run. STAY (or B, Back) closes the question and the pause panel
// stays as it was.
class LeaveRunConfirm : public engine::Component {
    ENGINE_COMPONENT(LeaveRunConfirm)
public:
    enum class Leave { None, Restart, Menu };

    engine::Handle<engine::GameObject> Dialog;

    void on_start() override;
    void on_update() override;

    void AskRestart();
    void AskMenu();
    void ConfirmLeave();
    void CancelLeave();

    Leave pending() const { return pending_; }

    static void describe(engine::TypeBuilder<LeaveRunConfirm>& type);

private:
    void ask(Leave leave);

    Leave pending_ = Leave::None;
};

} // namespace game
