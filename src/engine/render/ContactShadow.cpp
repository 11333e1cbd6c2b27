/*
 * Registers the shadow's size under the name "size".
 */
#include "engine/render/ContactShadow.hpp"

namespace engine {

void ContactShadow::describe(TypeBuilder<ContactShadow>& type) {
    type.field("size", &ContactShadow::size);
}

} // namespace engine
