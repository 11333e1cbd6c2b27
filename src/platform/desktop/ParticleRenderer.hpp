#pragma once

#include "platform/desktop/GlProgram.hpp"
#include "platform/desktop/SceneRenderer.hpp"
#include "platform/desktop/StreamBuffer.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <unordered_map>
#include <vector>

namespace engine {
class World;
class ParticleEmitter;
} // namespace engine

namespace platform {

// Animates and draws the particle emitters of the world. The rules only switch
// emitters on and off; how each kind moves is decided here: rain falls in
// streaks stretched by the camera's own motion, snow drifts down, leaves and
// dust blow along the ground, fog rolls, the boost flame and sparks glow
// additively, smoke rises and spreads. Weather emitters fill a box that
// travels with the camera; what is not a light of its own dims at night.
class ParticleRenderer {
public:
    void init();
    void release();
    void draw(engine::World& world, const FrameView& view, float real_seconds);

    std::size_t live_particles() const;

private:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0;
        float life = 1;
        float size = 0.1f;
        float seed = 0;
    };
    struct Effect {
        std::vector<Particle> particles;
        float emit_debt = 0;
        float age = 0; // seconds since it was switched on
        std::uint64_t seen_frame = 0;
    };
    struct Sprite {
        glm::vec3 position;
        float width;
        glm::vec3 axis; // a streak's length and direction; zero for a round billboard
        float height;
        glm::vec4 color;
    };

    void simulate(const engine::ParticleEmitter& emitter, Effect& effect, const FrameView& view,
                  float dt);
    void simulate_weather(const engine::ParticleEmitter& emitter, Effect& effect,
                          const FrameView& view, float dt);
    void emit_sprites(const engine::ParticleEmitter& emitter, const Effect& effect,
                      const FrameView& view);
    float random01();
    void flush(const FrameView& view);
    void point_sprites_at(GLintptr offset);

    GlProgram program_;
    GLuint vao_ = 0;
    GLuint quad_vbo_ = 0;
    StreamBuffer sprites_;
    std::unordered_map<const engine::ParticleEmitter*, Effect> effects_;
    std::vector<Sprite> blended_;
    std::vector<Sprite> glowing_;
    std::uint64_t frame_ = 0;
    std::uint32_t random_state_ = 0x9e3779b9u;
    glm::vec3 last_eye_{0.0f};
    glm::vec3 eye_velocity_{0.0f};
    bool has_last_eye_ = false;
};

} // namespace platform
