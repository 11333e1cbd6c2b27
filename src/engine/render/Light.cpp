/*
 * Takes the light's direction from its object's forward vector, so turning the object turns the
 * light, and registers its fields by name.
 */
#include "engine/render/Light.hpp"

#include "engine/core/GameObject.hpp"

namespace engine {

glm::vec3 Light::direction() const {
    return game_object().forward();
}

void Light::describe(TypeBuilder<Light>& type) {
    type.field("light_type", &Light::light_type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("casts_shadows", &Light::casts_shadows);
}

} // namespace engine
