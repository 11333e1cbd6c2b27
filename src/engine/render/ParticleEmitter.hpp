#pragma once

#include "engine/core/World.hpp"

#include <glm/vec4.hpp>

namespace engine {

enum class ParticleKind { Rain, Snow, Dust, Leaves, Flame, Smoke, Sparks, Fog };

// A particle effect the renderer animates around its object; the rules only
// switch it on and off with its object. `area` is the box it fills, `rate` the
// particles alive at once.
class ParticleEmitter : public Component {
    ENGINE_COMPONENT(ParticleEmitter)
public:
    ParticleKind kind = ParticleKind::Smoke;
    glm::vec3 area{1.0f};
    glm::vec4 color{1.0f};
    int rate = 100;
    // Particles follow the camera rather than the object (weather).
    bool around_camera = false;

    ParticleEmitter() = default;
    ParticleEmitter(ParticleKind k, glm::vec3 extent, glm::vec4 colour, int count)
        : kind(k), area(extent), color(colour), rate(count) {}
};

} // namespace engine
