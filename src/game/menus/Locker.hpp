#pragma once

#include "engine/core/World.hpp"

namespace game {

// Marks a lock overlay in the menus; it carries no rules of its own.
class Locker : public engine::Component {
    ENGINE_COMPONENT(Locker)
};

} // namespace game
