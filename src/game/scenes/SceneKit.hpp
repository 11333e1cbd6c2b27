#pragma once

#include "engine/core/World.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <glm/vec4.hpp>
#include <string>

// Small builders the scene assembly is written with: shapes for the 3D
// world. The screens are built from their files.
namespace game::kit {

using Colour = glm::vec4;

constexpr Colour rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, a};
}

// A child object drawn as a primitive shape.
engine::GameObject& shape(engine::GameObject& parent, std::string name, engine::MeshShape kind,
                          glm::vec3 position, glm::vec3 size, Colour colour, bool emissive = false);
inline engine::GameObject& box(engine::GameObject& parent, std::string name, glm::vec3 position,
                               glm::vec3 size, Colour colour, bool emissive = false) {
    return shape(parent, std::move(name), engine::MeshShape::Box, position, size, colour, emissive);
}

} // namespace game::kit
