#pragma once

#include "engine/core/World.hpp"

namespace game {

// The same wheel spin as SpinTyres, under the name some car models use.
class WheelRotator : public engine::Component {
    ENGINE_COMPONENT(WheelRotator)
public:
    void on_update() override;
};

} // namespace game
