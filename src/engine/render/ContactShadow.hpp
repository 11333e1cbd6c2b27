#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec2.hpp>

namespace engine {

// A soft dark patch on the ground under its object (a car), so that it sits
// on the road rather than floating above it. The renderer draws one for
// every active object that carries this.
class ContactShadow : public Component {
    ENGINE_COMPONENT(ContactShadow)
public:
    // Width across and length along the object, in metres.
    glm::vec2 size{2.6f, 5.4f};

    static void describe(TypeBuilder<ContactShadow>& type);
};

} // namespace engine
