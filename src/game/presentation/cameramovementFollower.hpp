#pragma once

#include "engine/core/World.hpp"

namespace game {

// Keeps its own x and height and stays 15 m behind the player along the road.
class cameramovement : public engine::Component {
    ENGINE_COMPONENT(cameramovement)
public:
    engine::Handle<engine::GameObject> Player;

    void on_update() override {
        if (Player) {
            const glm::vec3 own = game_object().position();
            game_object().set_position({own.x, own.y, Player->position().z - 15.0f});
        }
    }
};

} // namespace game
