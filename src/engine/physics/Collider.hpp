#pragma once

#include "engine/core/Component.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Rigidbody;

// A box in world space: its centre, its orientation and half its size along
// each of its own axes.
struct OrientedBox {
    glm::vec3 centre{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 half_extents{0.5f};
};

// A volume that takes part in contacts and ray casts while it is enabled on an
// active object. A trigger reports overlaps (enter, exit); a solid collider
// reports the first touch of another solid one (collision enter).
//
// Contacts are reported to the components of the collider's own object and of
// the object that carries its body (see body_object()). Colliders of one body
// never contact each other.
class Collider : public Component {
public:
    bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool trigger) { is_trigger_ = trigger; }

    // Enabled, on an active object that is not being destroyed.
    bool takes_part() const { return is_active_and_enabled(); }

    // The nearest Rigidbody on this object or an ancestor, if any.
    Rigidbody* attached_rigidbody() const;
    // The object of attached_rigidbody(), or this collider's own object.
    GameObject& body_object() const;

    // Where the volume is now, from its object's world pose (position,
    // rotation and lossy scale).
    virtual OrientedBox world_box() const = 0;

protected:
    Collider() = default;
    Collider(const Collider&) = default;

private:
    bool is_trigger_ = false;
};

} // namespace engine
