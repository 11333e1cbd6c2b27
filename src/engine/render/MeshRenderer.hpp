#pragma once

#include "engine/core/World.hpp"

#include <glm/vec4.hpp>
#include <string>

namespace engine {

enum class MeshShape { Box, Cylinder, Sphere, Cone, Quad, Wedge };

// Something solid the renderer draws: a primitive shape of a given size,
// centred on its object (offset by `centre`) and turned with it. Scenes build
// their cars, roads and scenery from these. Emissive shapes glow (lights,
// flames) and ignore the sun.
class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::Box;
    glm::vec3 centre{0.0f};
    glm::vec3 size{1.0f};
    glm::vec4 color{1.0f};
    bool emissive = false;
    // An optional surface pattern the renderer knows ("lane_markings", "asphalt").
    std::string material;

    MeshRenderer() = default;
    MeshRenderer(MeshShape s, glm::vec3 extent, glm::vec4 colour,
                 glm::vec3 offset = glm::vec3(0.0f))
        : shape(s), centre(offset), size(extent), color(colour) {}

    static void describe(TypeBuilder<MeshRenderer>& type) {
        type.field("size", &MeshRenderer::size).field("material", &MeshRenderer::material);
    }
};

} // namespace engine
