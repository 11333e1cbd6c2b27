/*
 * Simulates the particles of enabled emitters on the CPU and draws them as instanced,
 * camera-facing sprites over one shared quad. Each frame draw() has simulate() move and spawn them
 * and emit_sprites() append them to the shared blended_ and glowing_ lists, which flush() then
 * uploads, draws and empties. State that lasts between frames sits in effects_, one entry per
 * emitter, and is dropped in the first frame its emitter is missing or disabled. init() must run
 * before draw(), and both it and release() need the GL context.
 */
#include "platform/desktop/ParticleRenderer.hpp"

#include "engine/core/World.hpp"
#include "engine/render/ParticleEmitter.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace {

using engine::ParticleKind;

// Sprites one buffer write takes; more are drawn in turns.
constexpr std::size_t max_sprites = 16384;

// A sprite with an axis is stretched along it and turned about it to face the eye; one without
// lies flat to the camera. The corners run from -1 to 1, so width and height are half sizes, while
// the axis is the full length of a streak. The height is not read when there is an axis.
const char* particle_vertex = R"(layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_pos_width;
layout(location = 2) in vec4 i_axis_height;
layout(location = 3) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_eye;
out vec2 v_corner;
out vec4 v_color;
out float v_distance;
void main() {
    vec3 centre = i_pos_width.xyz;
    vec3 axis = i_axis_height.xyz;
    vec3 world;
    if (dot(axis, axis) > 1e-6) {
        vec3 side = normalize(cross(axis, u_eye - centre)) * i_pos_width.w;
        world = centre + axis * (a_corner.y * 0.5) + side * a_corner.x;
    } else {
        world = centre + u_right * a_corner.x * i_pos_width.w + u_up * a_corner.y * i_axis_height.w;
    }
    v_corner = a_corner;
    v_color = i_color;
    v_distance = length(world - u_eye);
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Fog both tints the sprite and thins it: at a distance equal to u_haze the fog is 1 - 1/e, about
// 0.63, leaving 37% of the opacity. Without the thinning, a glowing sprite, whose colour is added
// to the picture, would brighten the fog behind it.
const char* particle_fragment = R"(in vec2 v_corner;
in vec4 v_color;
in float v_distance;
uniform vec3 u_fog_color;
uniform float u_haze;
out vec4 o_color;
void main() {
    float r = length(v_corner);
    // Fades out right at the lens, where one leaf or drop would be a blot.
    float alpha = v_color.a * smoothstep(1.0, 0.25, r) * smoothstep(0.4, 2.5, v_distance);
    float fog = 1.0 - exp(-pow(v_distance / u_haze, 2.0));
    o_color = vec4(mix(v_color.rgb, u_fog_color, fog), alpha * (1.0 - fog));
}
)";

// Brings a point back into the box by whole box widths on each axis. With centre 10 and half 5, 16
// becomes 6 and 4 becomes 14; floor rather than truncation makes the second case work, as the
// local offset there is negative.
glm::vec3 wrap_into(glm::vec3 p, glm::vec3 centre, glm::vec3 half) {
    for (int i = 0; i < 3; ++i) {
        const float span = half[i] * 2.0f;
        // An axis without extent is left as it is, since the division below would be by zero.
        if (span <= 0) {
            continue;
        }
        float local = p[i] - centre[i] + half[i];
        local -= std::floor(local / span) * span;
        p[i] = centre[i] - half[i] + local;
    }
    return p;
}

// These kinds keep a fixed population in a box; the others are born, age and die in simulate().
bool weather_kind(ParticleKind kind) {
    return kind == ParticleKind::Rain || kind == ParticleKind::Snow ||
           kind == ParticleKind::Leaves || kind == ParticleKind::Dust || kind == ParticleKind::Fog;
}

// Nominal life in seconds. simulate() varies it for each particle and also derives the birth rate
// from it, so a change here affects both.
float life_of(ParticleKind kind) {
    switch (kind) {
    case ParticleKind::Flame:
        return 0.22f;
    case ParticleKind::Smoke:
        return 1.6f;
    case ParticleKind::Sparks:
        return 0.5f;
    default:
        return 1e9f; // weather lives for ever and wraps around the camera
    }
}

// Leaves and dust blow along the ground, below the eye of even the hood
// camera, so they never speck the sky; only rain and snow come from above.
// Returns the height of the band they keep to, or 0 for the whole box.
float ground_band(ParticleKind kind) {
    switch (kind) {
    case ParticleKind::Leaves:
        return 1.4f;
    case ParticleKind::Dust:
        return 2.5f;
    default:
        return 0.0f;
    }
}

// How much of the scene's light falls on particles that give none of their own.
float daylight(const FrameView& view) {
    // Overcast takes up to a quarter of the daylight, down to 0.75; at night it makes no
    // difference.
    return view.night ? 0.38f : 1.0f - 0.25f * view.overcast;
}

} // namespace

void ParticleRenderer::init() {
    program_ = GlProgram(particle_vertex, particle_fragment);
    // Two triangles over the square from -1 to 1. The corner values place the vertices and also
    // give the fragment shader its distance from the middle.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &quad_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    sprites_.init(static_cast<GLsizeiptr>(max_sprites * sizeof(Sprite)));
    for (GLuint i = 1; i <= 3; ++i) {
        glEnableVertexAttribArray(i);
        // A divisor of 1 advances these attributes once per sprite, while the corner in attribute
        // 0 advances with each vertex.
        glVertexAttribDivisor(i, 1);
    }
    // The vertex array has to be bound here, since it is what records the attribute pointers.
    point_sprites_at(0);
    blended_.reserve(max_sprites + max_sprites / 4);
    glowing_.reserve(max_sprites / 4);
    glBindVertexArray(0);
}

// The ids are zeroed afterwards, so a second call deletes no buffer or array twice.
void ParticleRenderer::release() {
    if (quad_vbo_) {
        glDeleteBuffers(1, &quad_vbo_);
    }
    sprites_.release();
    if (vao_) {
        glDeleteVertexArrays(1, &vao_);
    }
    quad_vbo_ = vao_ = 0;
    program_ = GlProgram();
    effects_.clear();
}

std::size_t ParticleRenderer::live_particles() const {
    std::size_t count = 0;
    for (const auto& [emitter, effect] : effects_) {
        count += effect.particles.size();
    }
    return count;
}

// An xorshift generator: its state must not be zero, or it would stay zero for good. The low 24
// bits fit a float exactly, so the result can be 0 but stays below 1.
float ParticleRenderer::random01() {
    random_state_ ^= random_state_ << 13;
    random_state_ ^= random_state_ >> 17;
    random_state_ ^= random_state_ << 5;
    return static_cast<float>(random_state_ & 0xffffff) / static_cast<float>(0x1000000);
}

// Keeps a constant number of particles in a box and moves them through it. One that leaves on one
// side comes back on the other, so nothing is born or dies while the rate stays the same.
void ParticleRenderer::simulate_weather(const engine::ParticleEmitter& emitter, Effect& effect,
                                        const FrameView& view, float dt) {
    const ParticleKind kind = emitter.kind;
    // For weather the rate is the number of particles alive, not a number per second.
    const auto count = static_cast<std::size_t>(std::clamp(emitter.rate, 0, 20000));
    auto r = [this](float low, float high) { return low + (high - low) * random01(); };
    glm::vec3 half = emitter.area * 0.5f;
    glm::vec3 centre = emitter.around_camera ? view.eye : emitter.game_object().position();
    if (emitter.around_camera) {
        glm::vec3 ahead = view.forward;
        ahead.y = 0;
        // Looking straight up or down leaves no horizontal direction to normalise, so the box then
        // stays centred on the eye.
        if (glm::dot(ahead, ahead) > 1e-6f) {
            // Moves the box forward so that more of it lies in view: a depth of 40 has a half of
            // 20 and is moved 12 ahead, leaving 8 behind the camera.
            centre += glm::normalize(ahead) * half.z * 0.6f;
        }
        centre.y = view.eye.y + half.y * 0.3f;
    }
    if (const float band = ground_band(kind); band > 0) {
        // The band stands on y = 0 whatever the camera's height: for leaves, centre and half
        // height are both 0.7, so they keep between 0 and 1.4.
        half.y = band * 0.5f;
        centre.y = half.y;
    }
    // New particles start anywhere in the box, so the weather is at full density from its first
    // frame.
    while (effect.particles.size() < count) {
        Particle p;
        p.position = centre + glm::vec3(r(-1, 1), r(-1, 1), r(-1, 1)) * half;
        p.seed = random01();
        switch (kind) {
        case ParticleKind::Rain:
            p.velocity = {r(-0.5f, 0.5f), r(-24, -18), 0};
            p.size = 0.035f;
            break;
        case ParticleKind::Snow:
            p.velocity = {0, r(-2.2f, -1.2f), 0};
            p.size = r(0.05f, 0.11f);
            break;
        case ParticleKind::Leaves:
            p.velocity = {r(1, 3), r(-1.0f, -0.4f), 0};
            p.size = r(0.1f, 0.16f);
            break;
        case ParticleKind::Dust:
            p.velocity = {r(2, 5), r(-0.2f, 0.3f), r(-1, 1)};
            p.size = r(1.2f, 3.0f);
            break;
        // Fog is the one weather kind without a case of its own: large sprites drifting slowly
        // sideways.
        default:
            p.velocity = {r(0.3f, 1.0f), 0, 0};
            p.size = r(5, 10);
            break;
        }
        effect.particles.push_back(p);
    }
    // Only ever shortens the list, for when the rate has been lowered, because the loop above has
    // filled it to the count.
    effect.particles.resize(count);
    for (auto& p : effect.particles) {
        p.age += dt;
        glm::vec3 v = p.velocity;
        if (kind == ParticleKind::Snow || kind == ParticleKind::Leaves) {
            // The sway goes into a copy of the velocity, so it does not build up from frame to
            // frame. The seed shifts speed and phase, or all the flakes would swing together.
            v.x += std::sin(p.age * (1.5f + p.seed * 2.0f) + p.seed * 30.0f) * 0.8f;
            v.z += std::cos(p.age * 1.3f + p.seed * 17.0f) * 0.4f;
        }
        // The centre may have moved with the camera since the last frame, so wrapping also brings
        // particles left behind back in front.
        p.position = wrap_into(p.position + v * dt, centre, half);
    }
}

// Weather is handed on; the streamed kinds are moved first, then the expired ones removed, then
// new ones born. Removing before spawning frees room under the limit on their number.
void ParticleRenderer::simulate(const engine::ParticleEmitter& emitter, Effect& effect,
                                const FrameView& view, float dt) {
    const ParticleKind kind = emitter.kind;
    if (weather_kind(kind)) {
        simulate_weather(emitter, effect, view, dt);
        return;
    }

    // Effects that stream out of their object, in the world or in its own frame.
    const auto& object = emitter.game_object();
    const glm::vec3 half = emitter.area * 0.5f;
    const auto count = static_cast<std::size_t>(std::clamp(emitter.rate, 0, 20000));
    auto r = [this](float low, float high) { return low + (high - low) * random01(); };
    const float life = life_of(kind);
    auto& particles = effect.particles;
    for (auto& p : particles) {
        p.age += dt;
        if (kind == ParticleKind::Sparks) {
            p.velocity.y -= 9.8f * dt;
        } else if (kind == ParticleKind::Smoke) {
            // Drag takes 80% of the speed per second. With the step capped at 0.05 s by draw(),
            // the factor is at least 0.96 and cannot turn negative.
            p.velocity *= 1.0f - 0.8f * dt;
            p.velocity.y += 0.6f * dt;
        }
        p.position += p.velocity * dt;
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const Particle& p) { return p.age >= p.life; }),
                    particles.end());
    effect.age += dt;
    // A burst length of zero or less streams without end. Otherwise births stop after that time,
    // while the particles already out live on.
    const bool streaming = emitter.burst_seconds <= 0 || effect.age <= emitter.burst_seconds;
    if (streaming) {
        // Births per second are the wanted count divided by the life, which keeps roughly that
        // many alive. The fraction is carried over between frames: smoke at a rate of 40 makes 40
        // / 1.6 = 25 a second, so steps of 0.02 s add 0.5 each and one is born every second frame.
        effect.emit_debt += static_cast<float>(count) / life * dt;
    }
    const bool local = emitter.local_space;
    // Local particles are stored in the object's own frame and turned into the world only when
    // drawn, so they move with it; the others stay where they were left.
    const glm::vec3 back = local ? glm::vec3(0, 0, -1) : -object.forward();
    auto spread = [&] {
        // Halved once more, so births keep to the middle half of the area along each axis.
        const glm::vec3 offset = glm::vec3(r(-1, 1), r(-1, 1), r(-1, 1)) * half * 0.5f;
        return local ? offset : object.position() + object.rotation() * offset;
    };
    // The limit of twice the count also holds when a long step or a changed rate asks for more.
    while (effect.emit_debt >= 1.0f && particles.size() < count * 2) {
        effect.emit_debt -= 1.0f;
        Particle p;
        p.position = spread();
        p.seed = random01();
        p.life = life * r(0.6f, 1.2f);
        // Born at a random moment of this frame, so a stream has no gaps.
        p.age = r(0.0f, dt);
        switch (kind) {
        case ParticleKind::Flame:
            p.velocity = back * r(6, 12) + glm::vec3(r(-0.4f, 0.4f), r(-0.2f, 0.4f), 0);
            p.size = r(0.22f, 0.34f);
            break;
        case ParticleKind::Smoke:
            p.velocity = glm::vec3(r(-0.6f, 0.6f), r(1.0f, 2.2f), r(-0.6f, 0.6f)) + back * 1.5f;
            p.size = r(0.35f, 0.6f);
            break;
        default: // sparks
            p.velocity = glm::vec3(r(-4, 4), r(2, 6), r(-4, 4));
            p.size = 0.03f;
            break;
        }
        // Moves the newborn by the age it starts with, so particles born in one frame lie strung
        // out along the stream instead of in one clump.
        p.position += p.velocity * p.age;
        particles.push_back(p);
    }
    // Births held back by the limit are mostly forgotten; otherwise they would pile up and come
    // out all at once when room appears.
    effect.emit_debt = std::min(effect.emit_debt, 4.0f);
}

// Turns particles into sprites in world space. A sprite with a zero axis becomes a flat one with
// its own width and height; one with an axis becomes a streak and passes 0 for its height. Flames
// and sparks go to the glowing list and ignore the daylight, the others are dimmed by it.
void ParticleRenderer::emit_sprites(const engine::ParticleEmitter& emitter, const Effect& effect,
                                    const FrameView& view) {
    const glm::vec4 base = emitter.color;
    const glm::vec3 lit = glm::vec3(base) * daylight(view);
    const auto& object = emitter.game_object();
    const bool local = emitter.local_space;
    auto world_of = [&](const Particle& p) {
        return local ? object.transform_point(p.position) : p.position;
    };
    // Directions are only rotated; moving them by the object's position would ruin them.
    auto world_axis = [&](glm::vec3 axis) { return local ? object.rotation() * axis : axis; };
    for (const auto& p : effect.particles) {
        // Share of its life a particle has used up; the streamed kinds fade by it.
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const glm::vec3 at = world_of(p);
        switch (emitter.kind) {
        case ParticleKind::Rain: {
            // Streaks as the camera sees them: the drop's motion less the camera's.
            glm::vec3 streak = (p.velocity - eye_velocity_) * 0.02f;
            const float length = glm::length(streak);
            // A drop falling at 20 seen from a camera moving level at 60 has a relative speed of
            // about 63 and a streak of 1.26, which is cut to 0.9 in the same direction.
            if (length > 0.9f) {
                streak *= 0.9f / length; // a drop is a short streak, however fast the car
            }
            blended_.push_back({at, p.size, streak, 0, glm::vec4(lit, base.a * 0.55f)});
            break;
        }
        case ParticleKind::Snow:
            blended_.push_back({at, p.size, glm::vec3(0), p.size, glm::vec4(lit, base.a)});
            break;
        case ParticleKind::Leaves: {
            // The seed stays with the leaf, so each keeps its own shade between the emitter's
            // colour and brown.
            const glm::vec3 c =
                glm::mix(lit, glm::vec3(0.42f, 0.27f, 0.12f) * daylight(view), p.seed);
            // The height swings between half and all of the width, which reads as a leaf turning
            // over in the air.
            const float flutter = 0.5f + 0.5f * std::abs(std::sin(p.age * 4.0f + p.seed * 9.0f));
            blended_.push_back({at, p.size, glm::vec3(0), p.size * flutter, glm::vec4(c, base.a)});
            break;
        }
        case ParticleKind::Dust:
        case ParticleKind::Fog:
            blended_.push_back({at, p.size, glm::vec3(0), p.size, glm::vec4(lit, base.a * 0.35f)});
            break;
        case ParticleKind::Smoke: {
            // Smoke swells to five times its first size while it thins out: a puff born at 0.5
            // ends at 2.5.
            const float size = p.size * (1.0f + t * 4.0f);
            blended_.push_back(
                {at, size, glm::vec3(0), size, glm::vec4(lit, base.a * (1.0f - t) * 0.8f)});
            break;
        }
        case ParticleKind::Flame: {
            // Each particle is a short tongue along its motion; together they
            // make one flame from white-hot at the pipe to the colour at the tip.
            const glm::vec3 hot = glm::mix(glm::vec3(1.0f, 0.95f, 0.85f), glm::vec3(base), t);
            // The width shrinks to 30% by the end of its life, which gives the flame its taper.
            const float width = p.size * (1.0f - t * 0.7f);
            // The velocity sets both direction and length: at a speed of 10 the tongue is 0.6
            // long.
            const glm::vec3 tongue = world_axis(p.velocity) * 0.06f;
            glowing_.push_back({at, width, tongue, 0, glm::vec4(hot, 0.9f * (1.0f - t))});
            break;
        }
        case ParticleKind::Sparks:
            // Sparks have a fixed orange and do not use the emitter's colour.
            glowing_.push_back({at, p.size, world_axis(p.velocity) * 0.03f, 0,
                                glm::vec4(1.0f, 0.7f, 0.25f, 1.0f - t)});
            break;
        }
    }
}

// Blended sprites back to front, then the glowing ones, from one write: a
// software driver would finish the earlier draws before a second write.
void ParticleRenderer::flush(const FrameView& view) {
    // Blending depends on order, so far sprites must come first. Squared distances sort the same
    // way as distances and save the root. The glowing ones need no sorting, as adding gives the
    // same sum in any order.
    std::sort(blended_.begin(), blended_.end(), [&view](const Sprite& a, const Sprite& b) {
        return glm::dot(a.position - view.eye, a.position - view.eye) >
               glm::dot(b.position - view.eye, b.position - view.eye);
    });
    // Has to be taken before the glowing sprites are appended, since it marks where they begin.
    const std::size_t split = blended_.size();
    blended_.insert(blended_.end(), glowing_.begin(), glowing_.end());
    glowing_.clear();
    const auto stride = static_cast<GLsizeiptr>(sizeof(Sprite));
    const auto chunk = static_cast<std::size_t>(sprites_.elements(stride));
    sprites_.next_frame();
    for (std::size_t first = 0; first < blended_.size(); first += chunk) {
        const std::size_t end = std::min(first + chunk, blended_.size());
        const GLintptr offset = sprites_.write(
            blended_.data() + first, static_cast<GLsizeiptr>(end - first) * stride, stride);
        // The change from blended to glowing can fall inside a chunk, at its edge or outside it.
        // With 20000 blended sprites and a chunk of 16384, the first pass clamps to 16384 and
        // draws blended ones only; the second draws 3616 blended and then the glowing ones.
        const std::size_t middle = std::clamp(split, first, end);
        if (middle > first) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            point_sprites_at(offset);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(middle - first));
        }
        if (end > middle) {
            // Adds light to what is already there and never darkens it.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            point_sprites_at(offset + static_cast<GLintptr>(middle - first) * stride);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(end - middle));
        }
    }
    blended_.clear();
}

// GL 3.3 and ES 3.0 cannot start an instanced draw at a chosen instance, so the attribute pointers
// are moved to the first sprite instead. The particle vertex array must be bound when this is
// called.
void ParticleRenderer::point_sprites_at(GLintptr offset) {
    glBindBuffer(GL_ARRAY_BUFFER, sprites_.id());
    const auto stride = static_cast<GLsizei>(sizeof(Sprite));
    for (GLuint i = 1; i <= 3; ++i) {
        // Attributes 1 to 3 read the sprite as three vec4s at byte offsets 0, 16 and 32: position
        // with width, axis with height, and colour. The fields of Sprite must keep this order and
        // packing.
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset) +
                                                      (i - 1) * sizeof(glm::vec4)));
    }
}

void ParticleRenderer::draw(engine::World& world, const FrameView& view, float real_seconds) {
    // After a long stall the particles move by at most 0.05 s, and a negative time counts as none.
    const float dt = std::clamp(real_seconds, 0.0f, 0.05f);
    ++frame_;
    // The first frame has no earlier eye position to compare with, and a zero step would divide by
    // zero.
    if (has_last_eye_ && dt > 0) {
        // Averaging with the previous value softens sudden camera moves, which would otherwise
        // make the rain streaks jump.
        eye_velocity_ = glm::mix(eye_velocity_, (view.eye - last_eye_) / dt, 0.5f);
    }
    last_eye_ = view.eye;
    has_last_eye_ = true;

    for (auto* emitter : world.find_components<engine::ParticleEmitter>()) {
        if (!emitter->enabled()) {
            continue;
        }
        auto& effect = effects_[emitter];
        if (effect.seen_frame + 1 != frame_) {
            effect = Effect{}; // switched on again: start afresh
        }
        effect.seen_frame = frame_;
        simulate(*emitter, effect, view, dt);
        emit_sprites(*emitter, effect, view);
    }
    // The keys are compared but not followed here, so an emitter that no longer exists can be
    // dropped.
    std::erase_if(effects_,
                  [this](const auto& entry) { return entry.second.seen_frame != frame_; });
    if (blended_.empty() && glowing_.empty()) {
        return;
    }

    program_.use();
    glUniformMatrix4fv(program_.uniform("u_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(view.view_projection));
    // The camera's right and up in world space are the first two rows of the view matrix. glm
    // indexes by column first, so each row is gathered across three columns.
    const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    glUniform3fv(program_.uniform("u_right"), 1, glm::value_ptr(right));
    glUniform3fv(program_.uniform("u_up"), 1, glm::value_ptr(up));
    glUniform3fv(program_.uniform("u_eye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(program_.uniform("u_fog_color"), 1, glm::value_ptr(view.fog_color));
    glUniform1f(program_.uniform("u_haze"), view.haze_distance);
    glEnable(GL_DEPTH_TEST);
    // The scene still hides sprites behind it, but sprites write no depth, or a nearly clear one
    // could cut out those drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(vao_);
    flush(view);
    glBindVertexArray(0);
    // Depth writes must come back on, as a depth buffer clear obeys this mask too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace platform
