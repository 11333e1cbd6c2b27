#pragma once

#include "engine/core/World.hpp"

namespace game {

// A plain follower: 15 m above and 14 m behind its target.
class cameraSImplenew : public engine::Component {
    ENGINE_COMPONENT(cameraSImplenew)
public:
    engine::Handle<engine::GameObject> Target;

    void on_late_update() override {
        if (Target) {
            const glm::vec3 target = Target->position();
            game_object().set_local_position({0.0f, target.y + 15.0f, target.z - 14.0f});
        }
    }
};

} // namespace game
