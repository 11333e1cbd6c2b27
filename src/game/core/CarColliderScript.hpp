#pragma once

#include "engine/core/World.hpp"

namespace game {

// On the player car's body: touching a fence sparks for a second, plays the
// scrape, cancels the steering and blocks steering further into that fence.
class CarColliderScript : public engine::Component {
    ENGINE_COMPONENT(CarColliderScript)
public:
    engine::Handle<engine::GameObject> bumpParticle;

    void on_trigger_enter(engine::Collider& other) override;
    void DisableSpark();

    static void describe(engine::TypeBuilder<CarColliderScript>& type);
};

} // namespace game
