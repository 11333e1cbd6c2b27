#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec3.hpp>

namespace engine {

enum class LightType { Directional, Point };

// A light; switching the component off puts it out. A directional light
// shines along its object's +z from infinitely far; a point light from its
// object's position out to `range`.
class Light : public Component {
    ENGINE_COMPONENT(Light)
public:
    LightType light_type = LightType::Directional;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    bool casts_shadows = false;

    glm::vec3 direction() const;

    static void describe(TypeBuilder<Light>& type);
};

} // namespace engine
