#pragma once

#include "engine/core/World.hpp"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace game {

// The run's pop-ups (close calls, pickups, checkpoints) on the driving
// display. Each lives a fixed span of game time whatever becomes of the
// object that asked for it: a paused car is switched off, and the routines
// it ran would have gone with it, leaving its pop-up up for good. A new
// pop-up never covers one still showing: it appears where it was asked for
// and pushes the older ones it would cover upward; one pushed off the top
// of the screen goes early.
//
// Each pop-up is a copy of its original inside a slot of its own: the stack
// moves the slots, the copy's "PopUp" state moves the copy within its slot.
class PopUpStack : public engine::Component {
    ENGINE_COMPONENT(PopUpStack)
public:
    static constexpr double lifetime = 4.0; // game seconds
    // Between two stacked pop-ups, in reference pixels.
    float gap = 6.0f;

    // A copy of `original` centred on this screen point, playing "PopUp".
    engine::GameObject& show(const engine::GameObject& original, glm::vec2 at);
    // The copies still showing, oldest first.
    std::vector<engine::GameObject*> shown() const;
    // What they read, oldest first.
    std::vector<std::string> shown_texts() const;

    static void describe(engine::TypeBuilder<PopUpStack>& type);

private:
    std::vector<engine::GameObject*> slots_newest_first() const;
    void make_room_for(engine::GameObject& newest);
};

} // namespace game
