#pragma once

#include "engine/core/Component.hpp"

namespace engine {

// Marks the object that carries a body: the colliders on it and below it move
// together, never contact one another, and report their contacts to this
// object's components as well as to their own. The body is kinematic: it goes
// where its transform is put; nothing pushes it.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
};

} // namespace engine
