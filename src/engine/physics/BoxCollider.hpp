#pragma once

#include "engine/core/TypeInfo.hpp"
#include "engine/physics/Collider.hpp"

namespace engine {

// A box of the given size around a centre, both in its object's local space.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)

public:
    BoxCollider() = default;
    explicit BoxCollider(const glm::vec3& size, const glm::vec3& centre = glm::vec3(0.0f),
                         bool trigger = false);

    static void describe(TypeBuilder<BoxCollider>& type);

    const glm::vec3& centre() const { return centre_; }
    void set_centre(const glm::vec3& centre) { centre_ = centre; }
    const glm::vec3& size() const { return size_; }
    void set_size(const glm::vec3& size) { size_ = size; }

    OrientedBox world_box() const override;

private:
    glm::vec3 centre_{0.0f};
    glm::vec3 size_{1.0f};
};

} // namespace engine
