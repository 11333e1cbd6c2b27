#include "platform/desktop/SceneRenderer.hpp"

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContactShadow.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace platform {
namespace {

constexpr int max_lights = 16;

const char* mesh_vertex = R"(layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec3 v_unit;
out vec4 v_color;
flat out vec4 v_params;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 s = vec3(length(i_m0.xyz), length(i_m1.xyz), length(i_m2.xyz));
    v_normal = mat3(m) * (a_normal / max(s * s, vec3(1e-8)));
    v_world = w.xyz;
    v_unit = a_pos;
    v_color = i_color;
    v_params = i_params;
    gl_Position = u_view_proj * w;
}
)";

// Value noise shared by the ground texture and the clouds.
const char* noise_functions = R"(
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x),
               mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
)";

const char* mesh_fragment_head = R"(in vec3 v_world;
in vec3 v_normal;
in vec3 v_unit;
in vec4 v_color;
flat in vec4 v_params;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform int u_light_count;
uniform vec4 u_light_pos[16];
uniform vec4 u_light_color[16];
uniform vec3 u_fog_color;
uniform float u_haze;
uniform int u_fog_mode;
uniform vec3 u_fog;
out vec4 o_color;

)";

const char* mesh_fragment_body = R"(
void main() {
    vec3 base = v_color.rgb;
    float alpha = v_color.a;
    int material = int(v_params.y + 0.5);
    if (material == 1) {
        // Asphalt: grain, patches and the darker bands that tyres polish.
        float grain = noise(v_world.xz * 9.0) * 0.5 + noise(v_world.xz * 0.35) * 0.5;
        base *= 0.86 + 0.24 * grain;
        float lane = fract((v_world.x + 10.0) / 5.0);
        float tyre = smoothstep(0.12, 0.0, abs(lane - 0.3)) + smoothstep(0.12, 0.0, abs(lane - 0.7));
        base *= 1.0 - 0.12 * tyre;
    } else if (material == 2) {
        // Contact shadow: a soft dark ellipse.
        float r = length(v_unit.xy * 2.0);
        alpha *= smoothstep(1.0, 0.35, r);
    }
    vec3 color;
    if (v_params.x > 0.5) {
        color = base * 1.2;
    } else {
        vec3 n = normalize(v_normal);
        vec3 to_eye = normalize(u_eye - v_world);
        float ndl = max(dot(n, -u_sun_dir), 0.0);
        vec3 light = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5) + u_sun_color * ndl;
        vec3 h = normalize(-u_sun_dir + to_eye);
        vec3 spec = u_sun_color * pow(max(dot(n, h), 0.0), 40.0) * 0.22 * step(0.001, ndl);
        for (int i = 0; i < u_light_count; ++i) {
            vec3 d = u_light_pos[i].xyz - v_world;
            float dist = length(d);
            float range = u_light_pos[i].w;
            if (dist < range) {
                float att = 1.0 - dist / range;
                att *= att;
                float lambert = max(dot(n, d / max(dist, 1e-4)), 0.0) * 0.8 + 0.2;
                light += u_light_color[i].rgb * u_light_color[i].w * att * lambert;
            }
        }
        color = base * light + spec;
    }
    float dist = length(v_world - u_eye);
    float fog = 1.0 - exp(-pow(dist / u_haze, 2.0));
    if (u_fog_mode == 1) {
        fog = max(fog, clamp((dist - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0));
    } else if (u_fog_mode == 2) {
        fog = max(fog, 1.0 - exp(-u_fog.z * dist));
    }
    color = mix(color, u_fog_color, fog);
    // A soft shoulder instead of clipping keeps lit colours from going flat.
    color = color / (1.0 + max(color - 0.8, 0.0));
    o_color = vec4(color, alpha);
}
)";

const char* sky_vertex = R"(layout(location = 0) in vec2 a_pos;
out vec2 v_ndc;
void main() {
    v_ndc = a_pos;
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
)";

const char* sky_fragment_head = R"(in vec2 v_ndc;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_eye;
uniform int u_kind;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_overcast;
uniform float u_time;
out vec4 o_color;

)";

const char* sky_fragment_body = R"(float fbm(vec2 p) {
    float v = 0.0, a = 0.5;
    for (int i = 0; i < 4; ++i) {
        v += a * noise(p);
        p *= 2.03;
        a *= 0.5;
    }
    return v;
}

void main() {
    if (u_kind == 0) {
        o_color = vec4(u_horizon, 1.0);
        return;
    }
    vec4 far = u_inverse_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_eye);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(u_horizon, u_zenith, pow(up, 0.55));
    vec2 cloud_uv = dir.xz / (dir.y + 0.12) * 1.6 + vec2(u_time * 0.004, 0.0);
    float cover = mix(0.55, 0.25, u_overcast);
    float clouds = smoothstep(cover, cover + 0.3, fbm(cloud_uv)) * smoothstep(0.0, 0.12, dir.y);
    if (u_kind == 1) {
        float s = max(dot(dir, -u_sun_dir), 0.0);
        sky += u_sun_color * (pow(s, 900.0) * 3.0 + pow(s, 12.0) * 0.22) * (1.0 - u_overcast);
        sky = mix(sky, mix(vec3(1.0), vec3(0.62, 0.64, 0.68), u_overcast), clouds * 0.85);
    } else {
        vec2 cell = floor(dir.xz / (dir.y + 0.25) * 140.0);
        float star = step(0.9965, hash(cell)) * smoothstep(0.03, 0.25, dir.y);
        float twinkle = 0.6 + 0.4 * sin(u_time * 3.0 + hash(cell + 7.0) * 40.0);
        sky += vec3(0.9, 0.92, 1.0) * star * twinkle * (1.0 - u_overcast) * (1.0 - clouds);
        vec3 moon_dir = normalize(vec3(0.32, 0.24, 1.0));
        float m = dot(dir, moon_dir);
        sky += vec3(0.95, 0.93, 0.85) * smoothstep(0.99965, 0.9998, m) * (1.0 - u_overcast);
        sky += vec3(0.18, 0.2, 0.3) * pow(max(m, 0.0), 60.0) * 0.5;
        sky = mix(sky, vec3(0.07, 0.08, 0.11), clouds * 0.6);
    }
    o_color = vec4(sky, 1.0);
}
)";

std::string fragment_source(const char* head, const char* body) {
    return std::string(head) + noise_functions + body;
}

struct Plane {
    glm::vec3 normal;
    float d;
};

std::array<Plane, 6> frustum_planes(const glm::mat4& m) {
    std::array<Plane, 6> planes{};
    const glm::vec4 rows[4] = {glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]),
                               glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                               glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]),
                               glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
    const glm::vec4 combos[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                 rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (int i = 0; i < 6; ++i) {
        const float length = glm::length(glm::vec3(combos[i]));
        planes[i] = {glm::vec3(combos[i]) / length, combos[i].w / length};
    }
    return planes;
}

bool visible(const std::array<Plane, 6>& planes, glm::vec3 centre, float radius) {
    for (const auto& plane : planes) {
        if (glm::dot(plane.normal, centre) + plane.d < -radius) {
            return false;
        }
    }
    return true;
}

int material_of(const std::string& name) {
    if (name == "lane_markings" || name == "asphalt") {
        return 1;
    }
    return 0;
}

bool weather(engine::World& world, engine::ParticleKind kind) {
    for (auto* emitter : world.find_components<engine::ParticleEmitter>()) {
        if (emitter->enabled() && emitter->around_camera && emitter->kind == kind) {
            return true;
        }
    }
    return false;
}

} // namespace

void SceneRenderer::init() {
    mesh_program_ =
        GlProgram(mesh_vertex, fragment_source(mesh_fragment_head, mesh_fragment_body).c_str());
    sky_program_ =
        GlProgram(sky_vertex, fragment_source(sky_fragment_head, sky_fragment_body).c_str());
    shapes_.upload();

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, shapes_.buffer());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));
    glGenBuffers(1, &instance_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    for (GLuint i = 2; i <= 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }

    const float triangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    GLuint sky_vbo = 0;
    glGenVertexArrays(1, &sky_vao_);
    glBindVertexArray(sky_vao_);
    glGenBuffers(1, &sky_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, sky_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

void SceneRenderer::release() {
    shapes_.release();
    if (instance_vbo_) {
        glDeleteBuffers(1, &instance_vbo_);
    }
    if (vao_) {
        glDeleteVertexArrays(1, &vao_);
    }
    if (sky_vao_) {
        glDeleteVertexArrays(1, &sky_vao_);
    }
    instance_vbo_ = vao_ = sky_vao_ = 0;
    mesh_program_ = GlProgram();
    sky_program_ = GlProgram();
}

FrameView SceneRenderer::look(engine::World& world, const engine::Camera& camera, glm::ivec2 size) {
    FrameView view;
    view.size = size;
    const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1;
    view.view = camera.view_matrix();
    view.projection = camera.projection_matrix(aspect);
    view.view_projection = view.projection * view.view;
    view.eye = camera.game_object().position();
    view.forward = camera.game_object().forward();
    view.valid = true;

    const auto* settings = world.service<engine::RenderSettings>();
    const std::string sky = settings ? settings->skybox : std::string();
    sky_kind_ = sky == "SB_Day" ? 1 : sky == "SB_Night" ? 2 : 0;
    view.night = sky_kind_ == 2;

    sun_color_ = glm::vec3(0.0f);
    for (auto* light : world.find_components<engine::Light>()) {
        if (light->enabled() && light->light_type == engine::LightType::Directional) {
            sun_direction_ = glm::normalize(light->direction());
            sun_color_ = light->color * light->intensity;
            break;
        }
    }
    const bool rain = weather(world, engine::ParticleKind::Rain);
    const bool snow = weather(world, engine::ParticleKind::Snow);
    const bool mist = weather(world, engine::ParticleKind::Fog);
    view.overcast = rain ? 1.0f : snow ? 0.7f : mist ? 0.8f : 0.0f;

    glm::vec3 zenith, horizon;
    if (sky_kind_ == 1) {
        zenith = {0.16f, 0.38f, 0.78f};
        horizon = {0.70f, 0.82f, 0.95f};
        zenith = glm::mix(zenith, glm::vec3(0.45f, 0.49f, 0.55f), view.overcast);
        horizon = glm::mix(horizon, glm::vec3(0.66f, 0.69f, 0.73f), view.overcast);
        view.haze_distance = glm::mix(620.0f, 190.0f, view.overcast);
    } else if (sky_kind_ == 2) {
        zenith = {0.008f, 0.014f, 0.045f};
        horizon = {0.07f, 0.09f, 0.17f};
        horizon = glm::mix(horizon, glm::vec3(0.09f, 0.10f, 0.12f), view.overcast);
        view.haze_distance = glm::mix(420.0f, 170.0f, view.overcast);
    } else {
        horizon = zenith = settings ? settings->background_color : glm::vec3(0.2f, 0.3f, 0.45f);
        view.haze_distance = 700.0f;
    }
    sky_zenith_ = zenith;
    sky_horizon_ = horizon;
    view.fog_color = horizon;
    if (settings && settings->fog) {
        view.fog_mode = settings->fog_mode == engine::FogMode::Linear ? 1 : 2;
        view.fog_params = {settings->fog_start, settings->fog_end, settings->fog_density};
        view.fog_color = settings->fog_color;
    }
    // Under cloud the sun is dimmer; at night the ambient is moonlight.
    sun_color_ *= 1.0f - 0.45f * view.overcast;
    const glm::vec3 ambient = settings ? settings->ambient_color : glm::vec3(0.4f);
    ambient_ = view.night ? ambient * glm::vec3(0.32f, 0.38f, 0.62f) : ambient * 1.15f;
    return view;
}

void SceneRenderer::collect(engine::World& world, const FrameView& view) {
    for (int i = 0; i < 6; ++i) {
        opaque_[i].clear();
        translucent_[i].clear();
    }
    lights_.clear();
    const auto planes = frustum_planes(view.view_projection);
    const float far_limit = 1100.0f;
    struct Glow {
        float distance;
        PointLight light;
    };
    std::vector<Glow> glows;
    const bool lit_by_lamps = sun_color_ == glm::vec3(0.0f) || view.night;

    for (auto* mesh : world.find_components<engine::MeshRenderer>()) {
        if (!mesh->enabled()) {
            continue;
        }
        const glm::mat4 model = glm::scale(
            glm::translate(mesh->game_object().local_to_world(), mesh->centre), mesh->size);
        const glm::vec3 centre(model[3]);
        const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                              glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                              glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
        const float distance = glm::length(centre - view.eye);
        if (mesh->emissive && lit_by_lamps && distance < 160.0f) {
            const float extent = std::max({mesh->size.x, mesh->size.y, mesh->size.z});
            glows.push_back({distance,
                             {glm::vec4(centre, 13.0f + 4.0f * std::min(extent, 2.0f)),
                              glm::vec4(glm::vec3(mesh->color), 1.5f)}});
        }
        if (distance - radius > far_limit || !visible(planes, centre, radius)) {
            continue;
        }
        const Instance instance{model, mesh->color,
                                glm::vec4(mesh->emissive ? 1.0f : 0.0f,
                                          static_cast<float>(material_of(mesh->material)), 0, 0)};
        auto& batch = mesh->color.a < 0.99f ? translucent_ : opaque_;
        batch[static_cast<int>(mesh->shape)].push_back(instance);
    }

    // Contact shadows, so that cars sit on the road.
    for (auto* shadow : world.find_components<engine::ContactShadow>()) {
        const auto& object = shadow->game_object();
        glm::mat4 model =
            glm::translate(glm::mat4(1.0f), object.position() + glm::vec3(0, 0.03f, 0));
        model = model * glm::mat4_cast(object.rotation());
        model = glm::rotate(model, glm::radians(90.0f), glm::vec3(1, 0, 0));
        model = glm::scale(model, glm::vec3(shadow->size, 1.0f));
        const float darkness = view.night ? 0.45f : 0.55f;
        translucent_[static_cast<int>(engine::MeshShape::Quad)].push_back(
            {model, glm::vec4(0.0f, 0.0f, 0.0f, darkness), glm::vec4(0, 2, 0, 0)});
    }

    if (lit_by_lamps) {
        for (auto* light : world.find_components<engine::Light>()) {
            if (light->enabled() && light->light_type == engine::LightType::Point) {
                const glm::vec3 at = light->game_object().position();
                glows.push_back({-1.0f, // the scene's own lights come first
                                 {glm::vec4(at, light->range),
                                  glm::vec4(light->color, light->intensity * 1.6f)}});
            }
        }
        std::sort(glows.begin(), glows.end(),
                  [](const Glow& a, const Glow& b) { return a.distance < b.distance; });
        for (const auto& glow : glows) {
            if (static_cast<int>(lights_.size()) == max_lights) {
                break;
            }
            lights_.push_back(glow.light);
        }
    }

    // Translucent shapes back to front.
    for (auto& batch : translucent_) {
        std::sort(batch.begin(), batch.end(), [&view](const Instance& a, const Instance& b) {
            return glm::length(glm::vec3(a.model[3]) - view.eye) >
                   glm::length(glm::vec3(b.model[3]) - view.eye);
        });
    }
}

void SceneRenderer::draw_sky(const FrameView& view) {
    sky_program_.use();
    const glm::mat4 inverse = glm::inverse(view.view_projection);
    glUniformMatrix4fv(sky_program_.uniform("u_inverse_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    glUniform3fv(sky_program_.uniform("u_eye"), 1, glm::value_ptr(view.eye));
    glUniform1i(sky_program_.uniform("u_kind"), sky_kind_);
    glUniform3fv(sky_program_.uniform("u_zenith"), 1, glm::value_ptr(sky_zenith_));
    glUniform3fv(sky_program_.uniform("u_horizon"), 1, glm::value_ptr(sky_horizon_));
    glUniform3fv(sky_program_.uniform("u_sun_dir"), 1, glm::value_ptr(sun_direction_));
    const glm::vec3 sun =
        sun_color_ == glm::vec3(0.0f) ? glm::vec3(0.0f) : glm::vec3(1.0f, 0.95f, 0.85f);
    glUniform3fv(sky_program_.uniform("u_sun_color"), 1, glm::value_ptr(sun));
    glUniform1f(sky_program_.uniform("u_overcast"), view.overcast);
    glUniform1f(sky_program_.uniform("u_time"), 0.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void SceneRenderer::draw_batches(const FrameView& view, std::vector<Instance> (&batches)[6],
                                 bool blend) {
    mesh_program_.use();
    glUniformMatrix4fv(mesh_program_.uniform("u_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(view.view_projection));
    glUniform3fv(mesh_program_.uniform("u_eye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(mesh_program_.uniform("u_sun_dir"), 1, glm::value_ptr(sun_direction_));
    glUniform3fv(mesh_program_.uniform("u_sun_color"), 1, glm::value_ptr(sun_color_));
    const glm::vec3 sky_ambient =
        ambient_ * (view.night ? glm::vec3(1.0f) : glm::vec3(0.95f, 1.0f, 1.1f));
    const glm::vec3 ground_ambient = ambient_ * 0.55f;
    glUniform3fv(mesh_program_.uniform("u_sky_ambient"), 1, glm::value_ptr(sky_ambient));
    glUniform3fv(mesh_program_.uniform("u_ground_ambient"), 1, glm::value_ptr(ground_ambient));
    const int count = static_cast<int>(lights_.size());
    glUniform1i(mesh_program_.uniform("u_light_count"), count);
    if (count > 0) {
        std::vector<glm::vec4> positions, colours;
        for (const auto& light : lights_) {
            positions.push_back(light.position_range);
            colours.push_back(light.color_intensity);
        }
        glUniform4fv(mesh_program_.uniform("u_light_pos"), count, glm::value_ptr(positions[0]));
        glUniform4fv(mesh_program_.uniform("u_light_color"), count, glm::value_ptr(colours[0]));
    }
    glUniform3fv(mesh_program_.uniform("u_fog_color"), 1, glm::value_ptr(view.fog_color));
    glUniform1f(mesh_program_.uniform("u_haze"), view.haze_distance);
    glUniform1i(mesh_program_.uniform("u_fog_mode"), view.fog_mode);
    glUniform3fv(mesh_program_.uniform("u_fog"), 1, glm::value_ptr(view.fog_params));

    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    for (int shape = 0; shape < 6; ++shape) {
        const auto& batch = batches[shape];
        if (batch.empty()) {
            continue;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Instance)),
                     batch.data(), GL_STREAM_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(column * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, params)));
        const auto range = shapes_.range(static_cast<engine::MeshShape>(shape));
        glDrawArraysInstanced(GL_TRIANGLES, range.first, range.count,
                              static_cast<GLsizei>(batch.size()));
    }
    if (blend) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

FrameView SceneRenderer::draw(engine::World& world, glm::ivec2 size) {
    auto* camera = engine::Camera::main(world);
    if (!camera) {
        glClearColor(0.02f, 0.03f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return {};
    }
    FrameView view = look(world, *camera, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    draw_sky(view);
    collect(world, view);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    draw_batches(view, opaque_, false);
    draw_batches(view, translucent_, true);
    return view;
}

} // namespace platform
