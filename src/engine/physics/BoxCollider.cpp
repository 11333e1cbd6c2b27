#include "engine/physics/BoxCollider.hpp"

#include "engine/core/GameObject.hpp"

#include <glm/common.hpp>

namespace engine {

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& centre, bool trigger)
    : centre_(centre), size_(size) {
    set_trigger(trigger);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field("centre", &BoxCollider::centre_)
        .field("size", &BoxCollider::size_)
        .property("is_trigger", [](const BoxCollider& self) { return self.is_trigger(); });
}

OrientedBox BoxCollider::world_box() const {
    const GameObject& object = game_object();
    // A negative scale mirrors the box onto itself, so only its magnitude counts.
    return {object.transform_point(centre_), object.rotation(),
            glm::abs(size_ * object.lossy_scale()) * 0.5f};
}

} // namespace engine
