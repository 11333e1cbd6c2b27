#pragma once

#include "engine/core/World.hpp"

namespace game {

// Scores close overtakes of traffic and builds combos from them.
class CloseCallBonusScript : public engine::Component {
    ENGINE_COMPONENT(CloseCallBonusScript)
public:
    // The current combo length, shared by every instance.
    static int combos;
};

} // namespace game
