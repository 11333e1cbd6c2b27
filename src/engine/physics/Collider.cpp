/*
 * Finds the object that carries a collider's body, falling back on the collider's own object when
 * no Rigidbody is found.
 */
#include "engine/physics/Collider.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace engine {

Rigidbody* Collider::attached_rigidbody() const {
    return game_object().get_component_in_parent<Rigidbody>();
}

GameObject& Collider::body_object() const {
    auto* body = attached_rigidbody();
    return body ? body->game_object() : game_object();
}

} // namespace engine
