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
    // Particles live in the object's own frame and travel with it, so a
    // flame on a fast car stays one flame instead of a trail of puffs.
    bool local_space = false;
    // Seconds the effect streams after it is switched on; 0 streams for as
    // long as it is on. A burst's particles still live out their life.
    float burst_seconds = 0;

    ParticleEmitter() = default;
    ParticleEmitter(ParticleKind k, glm::vec3 extent, glm::vec4 colour, int count)
        : kind(k), area(extent), color(colour), rate(count) {}
};

} // namespace engine
