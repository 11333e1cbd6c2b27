/*
 * Draws the world's meshes, contact shadows and sky for one frame. draw() has look() turn camera,
 * lights, weather and settings into a FrameView and the sun, sky and ambient members; collect()
 * then culls the meshes into batches of instances and picks the lamps, and upload_instances()
 * writes all batches at once. Opaque batches are drawn first, then the sky, then the translucent
 * ones. The steps pass their results through members, so their order matters, and init() has to
 * come first with a GL context current.
 */
#include "platform/desktop/SceneRenderer.hpp"

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContactShadow.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "engine/render/RenderSettings.hpp"
#include "platform/desktop/BakedNoise.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <string>

namespace platform {
namespace {

// Normals are divided by the squared length of each matrix column before the matrix is applied,
// which gives the inverse transpose without inverting, as long as the columns are perpendicular.
// With a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.25, 1, 0), then (0.5, 1, 0), and is
// normalised. The floor of 1e-8 keeps a shape flattened to zero from dividing by zero. u_sun_dir
// is the way the light travels, hence the minus signs.
const char* mesh_vertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_unit;
out vec4 v_color;
out vec3 v_light;
out vec3 v_shine;
flat out vec2 v_params;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 s2 = vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz));
    vec3 n = normalize(mat3(m) * (a_normal / max(s2, vec3(1e-8))));
    // The shapes are flat-faced or small, so the sun and sky lit per vertex
    // look as they would per pixel.
    float ndl = max(dot(n, -u_sun_dir), 0.0);
    v_light = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5) + u_sun_color * ndl;
    vec3 h = normalize(normalize(u_eye - w.xyz) - u_sun_dir);
    v_shine = u_sun_color * (pow(max(dot(n, h), 0.0), 40.0) * 0.22 * step(0.001, ndl));
    v_normal = n;
    v_world = w.xyz;
    v_unit = a_pos.xy;
    v_color = i_color;
    v_params = i_params.xy;
    gl_Position = u_view_proj * w;
}
)";

// Variants by #define: ASPHALT (grain and tyre bands), SHADOW (a soft
// ellipse), LIGHTS (the point light loop), FOG_MODE 1 linear or 2 exponential.
const char* mesh_fragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_unit;
in vec4 v_color;
in vec3 v_light;
in vec3 v_shine;
flat in vec2 v_params;
uniform sampler2D u_grain;
uniform vec3 u_eye;
uniform int u_light_count;
uniform vec4 u_light_pos[16];
uniform vec4 u_light_color[16];
uniform vec3 u_fog_color;
uniform float u_haze;
uniform vec3 u_fog;
out vec4 o_color;

void main() {
    vec3 base = v_color.rgb;
    float alpha = v_color.a;
#ifdef ASPHALT
    // Grain, patches and the darker bands that tyres polish.
    float grain = texture(u_grain, v_world.xz * 0.140625).r * 0.5 +
                  texture(u_grain, v_world.xz * 0.04375).g * 0.5;
    base *= 0.86 + 0.24 * grain;
    float lane = fract((v_world.x + 10.0) / 5.0);
    float tyre = smoothstep(0.12, 0.0, abs(lane - 0.3)) + smoothstep(0.12, 0.0, abs(lane - 0.7));
    base *= 1.0 - 0.12 * tyre;
#endif
#ifdef SHADOW
    alpha *= smoothstep(1.0, 0.35, length(v_unit * 2.0));
#endif
    vec3 light = v_light;
#ifdef LIGHTS
    vec3 n = normalize(v_normal);
    for (int i = 0; i < u_light_count; ++i) {
        vec3 d = u_light_pos[i].xyz - v_world;
        float range = u_light_pos[i].w;
        float dist2 = dot(d, d);
        if (dist2 < range * range) {
            float dist = sqrt(dist2);
            float att = 1.0 - dist / range;
            att *= att;
            float lambert = max(dot(n, d / max(dist, 1e-4)), 0.0) * 0.8 + 0.2;
            light += u_light_color[i].rgb * u_light_color[i].w * att * lambert;
        }
    }
#endif
    // Shapes that glow are their own colour, a little brighter.
    vec3 color = mix(base * light + v_shine, base * 1.2, v_params.x);
    vec3 rel = v_world - u_eye;
    float dist2 = dot(rel, rel);
    // The haze, 1 - e^(-(d/haze)^2), with the square and the base folded
    // into u_haze.
    float fog = 1.0 - exp2(-dist2 * u_haze);
#if FOG_MODE == 1
    fog = max(fog, clamp((sqrt(dist2) - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0));
#elif FOG_MODE == 2
    fog = max(fog, 1.0 - exp2(-u_fog.z * 1.442695 * sqrt(dist2)));
#endif
    color = mix(color, u_fog_color, fog);
    // A soft shoulder instead of clipping keeps lit colours from going flat.
    color = color / (1.0 + max(color - 0.8, 0.0));
    o_color = vec4(color, alpha);
}
)";

// The view ray is affine across the far plane, so the corners' rays
// interpolate to every pixel's.
const char* sky_vertex = R"(
layout(location = 0) in vec2 a_pos;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_eye;
out vec3 v_ray;
void main() {
    vec4 far = u_inverse_view_proj * vec4(a_pos, 1.0, 1.0);
    v_ray = far.xyz / far.w - u_eye;
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
)";

// Day, or night with NIGHT defined. Powers near 1 are taken as
// e^(k(x - 1)), one exp2, where x^k would cost a log as well.
const char* sky_fragment = R"(
in vec3 v_ray;
uniform sampler2D u_sky_noise;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_overcast;
out vec4 o_color;

void main() {
    vec3 dir = normalize(v_ray);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(u_horizon, u_zenith, sqrt(up));
    // Four octaves baked into the red channel, four noise cells across.
    vec2 cloud_uv = dir.xz / (max(dir.y, 0.0) + 0.12) * 0.4;
    float cover = mix(0.55, 0.25, u_overcast);
    float density = texture(u_sky_noise, cloud_uv).r * 0.9375;
    float clouds = smoothstep(cover, cover + 0.3, density) * smoothstep(0.0, 0.12, dir.y);
#ifndef NIGHT
    float s = max(dot(dir, -u_sun_dir), 0.0);
    float s2 = s * s;
    float s4 = s2 * s2;
    float glow = s4 * s4 * s4;
    float disc = exp2((s - 1.0) * 1298.4);
    sky += u_sun_color * (disc * 3.0 + glow * 0.22) * (1.0 - u_overcast);
    sky = mix(sky, mix(vec3(1.0), vec3(0.62, 0.64, 0.68), u_overcast), clouds * 0.85);
#else
    vec2 cell = floor(dir.xz / (dir.y + 0.25) * 140.0);
    ivec2 texel = ivec2(cell - 256.0 * floor(cell / 256.0));
    float star = texelFetch(u_sky_noise, texel, 0).g * smoothstep(0.03, 0.25, dir.y);
    sky += vec3(0.9, 0.92, 1.0) * star * (1.0 - u_overcast) * (1.0 - clouds);
    vec3 moon_dir = normalize(vec3(0.32, 0.24, 1.0));
    float m = dot(dir, moon_dir);
    sky += vec3(0.95, 0.93, 0.85) * smoothstep(0.99965, 0.9998, m) * (1.0 - u_overcast);
    sky += vec3(0.18, 0.2, 0.3) * exp2((m - 1.0) * 86.56) * 0.5;
    sky = mix(sky, vec3(0.07, 0.08, 0.11), clouds * 0.6);
#endif
    o_color = vec4(sky, 1.0);
}
)";

// The star lookup in sky_fragment wraps its cells by a literal 256, so the two have to change
// together.
constexpr int noise_size = 256;

// Sampled at about a texel a pixel or coarser everywhere they show, so
// without mipmaps and the slopes a software renderer would work out for them.
GLuint upload_noise(const std::vector<std::uint8_t>& red, const std::vector<std::uint8_t>& green) {
    // Two bytes a texel, red then green; the upload reads noise_size * noise_size * 2 = 131072
    // bytes from here.
    const auto texels = BakedNoise::interleave(red, green);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are tightly packed, so no padding may be assumed between them whatever the width; GL's
    // default of 4 is put back below for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, noise_size, noise_size, 0, GL_RG, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample as uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

// A point p is on the inner side when dot(normal, p) + d is zero or more. The normal has unit
// length, so that sum is a distance in world units.
struct Plane {
    glm::vec3 normal;
    float d;
};

// Reads the six planes straight out of the view-projection matrix. A point is in view when each of
// its clip coordinates x, y and z lies between -w and w, and each such bound is the last row plus
// or minus another row. With the identity matrix, rows[3] + rows[0] is (1, 0, 0, 1), that is x >=
// -1. The normals point inwards.
std::array<Plane, 6> frustum_planes(const glm::mat4& m) {
    std::array<Plane, 6> planes{};
    // glm stores columns first, so row r is gathered from m[0][r] to m[3][r].
    const glm::vec4 rows[4] = {glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]),
                               glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                               glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]),
                               glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
    const glm::vec4 combos[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                 rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (int i = 0; i < 6; ++i) {
        // Dividing by the normal's length is what lets visible() compare the result with a radius.
        const float length = glm::length(glm::vec3(combos[i]));
        planes[i] = {glm::vec3(combos[i]) / length, combos[i].w / length};
    }
    return planes;
}

// Tests a sphere, and rejects it only when it lies wholly outside one plane: at radius 2, a centre
// 1.5 outside passes and one 2.5 outside fails. A sphere beyond a corner of the view can still
// pass, which costs a draw but never drops a shape that shows.
bool visible(const std::array<Plane, 6>& planes, glm::vec3 centre, float radius) {
    for (const auto& plane : planes) {
        if (glm::dot(plane.normal, centre) + plane.d < -radius) {
            return false;
        }
    }
    return true;
}

bool asphalt(const std::string& material) {
    return material == "lane_markings" || material == "asphalt";
}

// Tells whether weather of this kind is on. Only an enabled emitter that travels with the camera
// counts, so a local patch of fog does not turn the sky grey.
bool weather(engine::World& world, engine::ParticleKind kind) {
    for (auto* emitter : world.find_components<engine::ParticleEmitter>()) {
        if (emitter->enabled() && emitter->around_camera && emitter->kind == kind) {
            return true;
        }
    }
    return false;
}

} // namespace

// Builds what stays the same between frames: the sky programs, shapes, noise textures, vertex
// arrays and buffers. The mesh programs are not built here but on demand in mesh_program().
void SceneRenderer::init() {
    day_sky_ = GlProgram(sky_vertex, sky_fragment);
    night_sky_ = GlProgram(sky_vertex, sky_fragment, "#define NIGHT\n");
    shapes_.upload();
    // The mesh shader mixes the red and green channels at two different scales, so the grain does
    // not visibly repeat at either one.
    grain_texture_ = upload_noise(BakedNoise::fractal(noise_size, 64, 1, 11),
                                  BakedNoise::fractal(noise_size, 8, 1, 23));
    // The sky shader reads clouds from red, filtered, and stars from green, texel by texel.
    sky_texture_ = upload_noise(BakedNoise::fractal(noise_size, 4, 4, 37),
                                BakedNoise::stars(noise_size, 0.0035f, 41));

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // An attribute pointer keeps the buffer bound at the moment it is set, so position and normal
    // stay tied to the shapes' buffer whatever is bound later.
    glBindBuffer(GL_ARRAY_BUFFER, shapes_.buffer());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));
    instances_.init(static_cast<GLsizeiptr>(max_instances * sizeof(Instance)));
    // Attributes 2 to 5 are the columns of the model matrix, 6 the colour and 7 the parameters; a
    // divisor of 1 steps them once per instance instead of per vertex. Their pointers are set in
    // draw_batches(), as they differ for each batch.
    for (GLuint i = 2; i <= 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    // Room taken up front, so that filling the lists in the usual frame does not allocate.
    for (auto* batches : {&opaque_, &translucent_}) {
        for (auto& batch : *batches) {
            batch.reserve(256);
        }
    }
    glows_.reserve(256);
    staging_.reserve(max_instances);
    lights_.reserve(max_lights);

    // One triangle reaching past the screen covers it whole, with no diagonal seam where pixels
    // would be shaded twice.
    const float triangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    glGenVertexArrays(1, &sky_vao_);
    glBindVertexArray(sky_vao_);
    glGenBuffers(1, &sky_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, sky_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

// Needs the context the objects were made in. Names are set to zero after deletion, so the checks
// here pass over them on a second call.
void SceneRenderer::release() {
    shapes_.release();
    instances_.release();
    for (GLuint* texture : {&grain_texture_, &sky_texture_}) {
        if (*texture) {
            glDeleteTextures(1, texture);
        }
        *texture = 0;
    }
    if (sky_vbo_) {
        glDeleteBuffers(1, &sky_vbo_);
    }
    if (vao_) {
        glDeleteVertexArrays(1, &vao_);
    }
    if (sky_vao_) {
        glDeleteVertexArrays(1, &sky_vao_);
    }
    sky_vbo_ = vao_ = sky_vao_ = 0;
    mesh_programs_.clear();
    day_sky_ = GlProgram();
    night_sky_ = GlProgram();
}

// Works out the frame's camera, sky, fog and light. Besides the view it returns, it sets
// sky_kind_, sun_direction_, sun_color_, sky_zenith_, sky_horizon_ and ambient_, which collect(),
// draw_sky() and set_mesh_uniforms() read, so it has to run before them.
FrameView SceneRenderer::look(engine::World& world, const engine::Camera& camera, glm::ivec2 size) {
    FrameView view;
    view.size = size;
    // A window of no height would divide by zero; it gets a square aspect instead.
    const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1;
    view.view = camera.view_matrix();
    view.projection = camera.projection_matrix(aspect);
    view.view_projection = view.projection * view.view;
    view.eye = camera.game_object().position();
    view.forward = camera.game_object().forward();
    view.valid = true;

    const auto* settings = world.service<engine::RenderSettings>();
    const std::string sky = settings ? settings->skybox : std::string();
    // 1 is day, 2 is night, and 0 is a plain background colour, which is also what an unknown name
    // or missing settings give.
    sky_kind_ = sky == "SB_Day" ? 1 : sky == "SB_Night" ? 2 : 0;
    view.night = sky_kind_ == 2;

    // Black unless a sun is found. Black cancels the sun's terms in the shaders, and collect()
    // takes it as the sign that lamps should light the scene. The first enabled directional light
    // wins; the others are ignored.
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
    // One value from 0 to 1 for the whole sky, the first match deciding: rain together with fog
    // gives 1.0, not a sum.
    view.overcast = rain ? 1.0f : snow ? 0.7f : mist ? 0.8f : 0.0f;

    glm::vec3 zenith, horizon;
    if (sky_kind_ == 1) {
        zenith = {0.16f, 0.38f, 0.78f};
        horizon = {0.70f, 0.82f, 0.95f};
        zenith = glm::mix(zenith, glm::vec3(0.45f, 0.49f, 0.55f), view.overcast);
        horizon = glm::mix(horizon, glm::vec3(0.66f, 0.69f, 0.73f), view.overcast);
        // Weather draws the haze nearer: 620 on a clear day, 190 in rain, and in snow 620 - 0.7 *
        // 430 = 319.
        view.haze_distance = glm::mix(620.0f, 190.0f, view.overcast);
    } else if (sky_kind_ == 2) {
        zenith = {0.008f, 0.014f, 0.045f};
        horizon = {0.07f, 0.09f, 0.17f};
        horizon = glm::mix(horizon, glm::vec3(0.09f, 0.10f, 0.12f), view.overcast);
        view.haze_distance = glm::mix(420.0f, 170.0f, view.overcast);
    } else {
        // One colour above and below, so that haze fades distant shapes into exactly what the
        // screen was cleared to.
        horizon = zenith = settings ? settings->background_color : glm::vec3(0.2f, 0.3f, 0.45f);
        view.haze_distance = 700.0f;
    }
    sky_zenith_ = zenith;
    sky_horizon_ = horizon;
    // By default far shapes fade into the horizon. Fog from the settings replaces the colour and
    // adds its own curve, but the shader takes the larger of fog and haze, so the haze still
    // applies.
    view.fog_color = horizon;
    if (settings && settings->fog) {
        view.fog_mode = settings->fog_mode == engine::FogMode::Linear ? 1 : 2;
        view.fog_params = {settings->fog_start, settings->fog_end, settings->fog_density};
        view.fog_color = settings->fog_color;
    }
    // Under cloud the sun is dimmer; at night the ambient is moonlight.
    sun_color_ *= 1.0f - 0.45f * view.overcast;
    const glm::vec3 ambient = settings ? settings->ambient_color : glm::vec3(0.4f);
    // The night tint keeps more blue than red: an ambient of 0.4 becomes about (0.13, 0.15, 0.25),
    // where by day it would be 0.46.
    ambient_ = view.night ? ambient * glm::vec3(0.32f, 0.38f, 0.62f) : ambient * 1.15f;
    return view;
}

// Fills the batches, sorted, and the list of lights from the world. Reads sun_color_ and the view,
// so look() has to have run for this frame.
void SceneRenderer::collect(engine::World& world, const FrameView& view) {
    for (auto* batches : {&opaque_, &translucent_}) {
        for (auto& batch : *batches) {
            batch.clear();
        }
    }
    glows_.clear();
    const auto planes = frustum_planes(view.view_projection);
    const float far_limit = 1100.0f;
    // An exact comparison works here, because look() starts the sun at exactly zero and the
    // dimming under cloud only multiplies it.
    const bool lit_by_lamps = sun_color_ == glm::vec3(0.0f) || view.night;
    // Wider than this share of the distance to it (some eight pixels across
    // at 720 lines), a shape is near enough for its outline to show facets.
    const float near_detail = 0.012f;
    // Counts meshes and shadows together. The total stays within max_instances, which is what the
    // stream buffer was set up for in init().
    int count = 0;

    for (auto* mesh : world.find_components<engine::MeshRenderer>()) {
        if (!mesh->enabled()) {
            continue;
        }
        // The unit shape is scaled to its size, then moved to its centre, then placed with its
        // object, so the last column is the shape's centre in the world.
        const glm::mat4 model = glm::scale(
            glm::translate(mesh->game_object().local_to_world(), mesh->centre), mesh->size);
        const glm::vec3 centre(model[3]);
        // Half the diagonal of the box the shape fills, taken from the lengths of the matrix
        // columns so that the object's scale is included. A box of 2 by 1 by 4 gives 0.5 *
        // sqrt(21), about 2.29.
        const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                              glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                              glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
        const float distance = glm::length(centre - view.eye);
        // Done before the shape is culled, since a lamp out of view can still light what is in
        // view. The reach grows with the shape's longest side and stops growing at 2: a side of
        // 0.5 reaches 15, and anything from 2 up reaches 21.
        if (mesh->emissive && lit_by_lamps && distance < 160.0f) {
            const float extent = std::max({mesh->size.x, mesh->size.y, mesh->size.z});
            glows_.push_back({distance,
                              {glm::vec4(centre, 13.0f + 4.0f * std::min(extent, 2.0f)),
                               glm::vec4(glm::vec3(mesh->color), 1.5f)}});
        }
        // A full frame skips the shape but does not end the loop, as later shapes may still add
        // their glow.
        if (distance - radius > far_limit || !visible(planes, centre, radius) ||
            count == max_instances) {
            continue;
        }
        ++count;
        const Instance instance{model, mesh->color,
                                glm::vec4(mesh->emissive ? 1.0f : 0.0f, 0, 0, 0)};
        // A shape of radius 0.6 is drawn in near detail up to a distance of 0.6 / 0.012 = 50.
        const auto detail =
            radius > near_detail * distance ? ShapeMeshes::Detail::Near : ShapeMeshes::Detail::Far;
        auto& batches = mesh->color.a < 0.99f ? translucent_ : opaque_;
        // A negative determinant means a scale that mirrors the shape and so reverses the winding
        // of its faces. Such shapes get groups of their own, which draw_batches() draws without
        // culling.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
        batches[batch_index(asphalt(mesh->material) ? Asphalt : Plain, mirrored, mesh->shape,
                            detail)]
            .push_back(instance);
    }

    // Contact shadows, so that cars sit on the road.
    const int quads =
        batch_index(Shadow, false, engine::MeshShape::Quad, ShapeMeshes::Detail::Near);
    // Shadows come after the meshes and take what room is left; they are not tested against the
    // view.
    for (auto* shadow : world.find_components<engine::ContactShadow>()) {
        if (count == max_instances) {
            break;
        }
        ++count;
        const auto& object = shadow->game_object();
        // Lifted a little along the world's up, so that the shadow does not flicker against the
        // road at nearly the same depth.
        glm::mat4 model =
            glm::translate(glm::mat4(1.0f), object.position() + glm::vec3(0, 0.03f, 0));
        model = model * glm::mat4_cast(object.rotation());
        // The quad stands in its xy plane; a quarter turn about x lays it flat. The object's
        // rotation is kept but not its scale, as the shadow brings its own size.
        model = glm::rotate(model, glm::radians(90.0f), glm::vec3(1, 0, 0));
        model = glm::scale(model, glm::vec3(shadow->size, 1.0f));
        const float darkness = view.night ? 0.45f : 0.55f;
        translucent_[quads].push_back(
            {model, glm::vec4(0.0f, 0.0f, 0.0f, darkness), glm::vec4(0, 2, 0, 0)});
    }
    if (lit_by_lamps) {
        choose_lights(world, view);
    } else {
        // An empty list also makes draw_batches() pick the programs without the light loop.
        lights_.clear();
    }

    // Squared distances sort in the same order as distances and save a square root per comparison.
    auto distance2 = [&view](const Instance& instance) {
        const glm::vec3 d = glm::vec3(instance.model[3]) - view.eye;
        return glm::dot(d, d);
    };
    // Near shapes first hide what is behind them before it is shaded.
    for (auto& batch : opaque_) {
        std::sort(batch.begin(), batch.end(), [&](const Instance& a, const Instance& b) {
            return distance2(a) < distance2(b);
        });
    }
    // Translucent shapes back to front.
    for (auto& batch : translucent_) {
        std::sort(batch.begin(), batch.end(), [&](const Instance& a, const Instance& b) {
            return distance2(a) > distance2(b);
        });
    }
}

// The scene's own lights first, then the glow of the nearest shapes that
// give light; only those whose reach is in view, and glows close together
// (a car's pair of lamps) as one, so the few a pixel adds up are ones it sees.
void SceneRenderer::choose_lights(engine::World& world, const FrameView& view) {
    // Starts from the glows that collect() has just gathered and adds the scene's point lights to
    // the same list, so it may run only once per collect().
    lights_.clear();
    const auto planes = frustum_planes(view.view_projection);
    for (auto* light : world.find_components<engine::Light>()) {
        if (light->enabled() && light->light_type == engine::LightType::Point) {
            const glm::vec3 at = light->game_object().position();
            glows_.push_back(
                {-1.0f, // the scene's own lights come first
                 {glm::vec4(at, light->range), glm::vec4(light->color, light->intensity * 1.6f)}});
        }
    }
    std::sort(glows_.begin(), glows_.end(),
              [](const Glow& a, const Glow& b) { return a.distance < b.distance; });
    for (const auto& glow : glows_) {
        const glm::vec3 at(glow.light.position_range);
        const float range = glow.light.position_range.w;
        // Tests the whole reach of the light, not its position, so a lamp just outside the view
        // keeps lighting what is inside.
        if (!visible(planes, at, range)) {
            continue;
        }
        // Only a glow, with a distance of zero or more, is merged, never one of the scene's own
        // lights; the light it joins may be either. The colours have to match exactly. Lamps at x
        // = 0 and x = 1.4 of strength 1.5 each become one at 0.7 of strength 3.
        auto same = std::find_if(lights_.begin(), lights_.end(), [&](const PointLight& light) {
            const glm::vec3 d = glm::vec3(light.position_range) - at;
            return glow.distance >= 0.0f && glm::dot(d, d) < 2.5f * 2.5f &&
                   glm::vec3(light.color_intensity) == glm::vec3(glow.light.color_intensity);
        });
        if (same != lights_.end()) {
            // Two lamps side by side light as one of twice the strength.
            same->position_range = glm::vec4((glm::vec3(same->position_range) + at) * 0.5f,
                                             std::max(same->position_range.w, range));
            same->color_intensity.w += glow.light.color_intensity.w;
            continue;
        }
        // Checked after merging, so a full list can still take in a matching glow; the first that
        // needs an entry of its own ends the search. max_lights has to stay within the 16 entries
        // of the shader's arrays.
        if (static_cast<int>(lights_.size()) == max_lights) {
            break;
        }
        lights_.push_back(glow.light);
    }
}

// Shades the pixels that no opaque shape has covered, so it belongs after the opaque batches and
// before the translucent ones, which blend over it.
void SceneRenderer::draw_sky(const FrameView& view) {
    if (sky_kind_ == 0) {
        return; // the background colour, cleared before the world
    }
    const GlProgram& sky = sky_kind_ == 2 ? night_sky_ : day_sky_;
    sky.use();
    // The view's translation is part of this inverse, so it yields points in the world, and the
    // shader subtracts the eye to get a direction.
    const glm::mat4 inverse = glm::inverse(view.view_projection);
    glUniformMatrix4fv(sky.uniform("u_inverse_view_proj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky.uniform("u_eye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(sky.uniform("u_zenith"), 1, glm::value_ptr(sky_zenith_));
    glUniform3fv(sky.uniform("u_horizon"), 1, glm::value_ptr(sky_horizon_));
    glUniform3fv(sky.uniform("u_sun_dir"), 1, glm::value_ptr(sun_direction_));
    // The disc and its glow have a fixed warm tint; from the sun's real colour only whether there
    // is one counts.
    const glm::vec3 sun =
        sun_color_ == glm::vec3(0.0f) ? glm::vec3(0.0f) : glm::vec3(1.0f, 0.95f, 0.85f);
    glUniform3fv(sky.uniform("u_sun_color"), 1, glm::value_ptr(sun));
    glUniform1f(sky.uniform("u_overcast"), view.overcast);
    glUniform1i(sky.uniform("u_sky_noise"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sky_texture_);
    // On the far plane, behind everything drawn: only the uncovered pixels
    // are shaded.
    glDepthFunc(GL_LEQUAL);
    // The sky sits at depth 1, equal to the cleared value, so it needs LEQUAL to pass. Both
    // settings are put back afterwards: a depth mask left off would also stop the next frame's
    // clear of the depth buffer.
    glDepthMask(GL_FALSE);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Returns the program for one mix of material, lights and fog, building it on first use and
// keeping it until release().
GlProgram& SceneRenderer::mesh_program(Material material, bool lights, int fog_mode) {
    // The material takes the two lowest bits, the lights the next and the fog mode those above, so
    // no two mixes share a key while there are at most four materials. Material 1 with lights and
    // fog mode 2 gives 1 + 4 + 16 = 21.
    const int variant = material | (lights ? 4 : 0) | (fog_mode << 3);
    auto found = mesh_programs_.find(variant);
    if (found == mesh_programs_.end()) {
        std::string defines = "#define FOG_MODE " + std::to_string(fog_mode) + "\n";
        defines += material == Asphalt  ? "#define ASPHALT\n"
                   : material == Shadow ? "#define SHADOW\n"
                                        : "";
        defines += lights ? "#define LIGHTS\n" : "";
        found =
            mesh_programs_.emplace(variant, GlProgram(mesh_vertex, mesh_fragment, defines)).first;
    }
    return found->second;
}

// Batches lie in groups by material and mirroring, and within a group by shape and detail.
// draw_batches() takes the index apart again by division and remainder, so the two have to agree:
// material 1 mirrored is group 3, and 3 / 2 and 3 % 2 give back 1 and 1.
int SceneRenderer::batch_index(Material material, bool mirrored, engine::MeshShape shape,
                               ShapeMeshes::Detail detail) {
    const int group = material * 2 + (mirrored ? 1 : 0);
    return group * shapes_per_group + static_cast<int>(shape) * ShapeMeshes::detail_count +
           static_cast<int>(detail);
}

// Fills the cache with all six mixes of lights and fog for each material, so that no later frame
// has to stop and compile when fog or lamps first appear.
void SceneRenderer::compile_every_variant() {
    for (int material = 0; material < material_count; ++material) {
        for (bool lights : {false, true}) {
            for (int fog_mode = 0; fog_mode <= 2; ++fog_mode) {
                mesh_program(static_cast<Material>(material), lights, fog_mode);
            }
        }
    }
}

// Makes the program current and gives it the frame's values. It runs again for each group drawn,
// because uniforms belong to the program and the next group may use another.
void SceneRenderer::set_mesh_uniforms(const GlProgram& program, const FrameView& view) {
    program.use();
    glUniformMatrix4fv(program.uniform("u_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(view.view_projection));
    glUniform3fv(program.uniform("u_eye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(program.uniform("u_sun_dir"), 1, glm::value_ptr(sun_direction_));
    glUniform3fv(program.uniform("u_sun_color"), 1, glm::value_ptr(sun_color_));
    const glm::vec3 sky_ambient =
        ambient_ * (view.night ? glm::vec3(1.0f) : glm::vec3(0.95f, 1.0f, 1.1f));
    // Faces turned down get a little over half the ambient; the vertex shader blends between the
    // two by how far the normal points up.
    const glm::vec3 ground_ambient = ambient_ * 0.55f;
    glUniform3fv(program.uniform("u_sky_ambient"), 1, glm::value_ptr(sky_ambient));
    glUniform3fv(program.uniform("u_ground_ambient"), 1, glm::value_ptr(ground_ambient));
    const int count = static_cast<int>(lights_.size());
    glUniform1i(program.uniform("u_light_count"), count);
    if (count > 0) {
        // Each light keeps its two vectors side by side, while GL takes each uniform array in one
        // unbroken run, so they are split here.
        std::array<glm::vec4, max_lights> positions{}, colours{};
        for (int i = 0; i < count; ++i) {
            positions[i] = lights_[i].position_range;
            colours[i] = lights_[i].color_intensity;
        }
        glUniform4fv(program.uniform("u_light_pos"), count, glm::value_ptr(positions[0]));
        glUniform4fv(program.uniform("u_light_color"), count, glm::value_ptr(colours[0]));
    }
    glUniform3fv(program.uniform("u_fog_color"), 1, glm::value_ptr(view.fog_color));
    // exp(-x) is exp2(-x / ln 2); the shader squares the distance itself.
    const float haze = std::max(view.haze_distance, 1.0f);
    // At the haze distance itself the fog is 1 - 1/e, about 0.63; with a haze of 620 a shape 310
    // away is fogged by about 0.22. The floor of 1 above keeps a distance of zero from dividing by
    // zero.
    glUniform1f(program.uniform("u_haze"), 1.0f / (haze * haze * 0.6931472f));
    glUniform3fv(program.uniform("u_fog"), 1, glm::value_ptr(view.fog_params));
    glUniform1i(program.uniform("u_grain"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, grain_texture_);
}

// Every instance of the frame in one write, before the first draw: a
// software driver would otherwise finish the draws so far at each write.
void SceneRenderer::upload_instances() {
    staging_.clear();
    for (auto [batches, spans] :
         {std::pair{&opaque_, &opaque_spans_}, std::pair{&translucent_, &translucent_spans_}}) {
        // Each span holds the byte offset and count of its batch within staging_. Batches of 2, 0
        // and 3 instances start at instances 0, 2 and 2; an empty one gets a span as well, with a
        // count of 0, so nothing from the last frame remains.
        for (int index = 0; index < batch_count; ++index) {
            const auto& batch = (*batches)[index];
            (*spans)[index] = {static_cast<GLintptr>(staging_.size() * sizeof(Instance)),
                               static_cast<GLsizei>(batch.size())};
            staging_.insert(staging_.end(), batch.begin(), batch.end());
        }
    }
    // The offsets count from the start of staging_ and are used as they are for the buffer, so
    // this has to stay the frame's only write to it.
    instances_.next_frame();
    if (!staging_.empty()) {
        instances_.write(staging_.data(),
                         static_cast<GLsizeiptr>(staging_.size() * sizeof(Instance)),
                         sizeof(Instance));
    }
}

// Draws the non-empty batches of one set of spans, switching program once per group.
// upload_instances() has to have run, as the spans point into its buffer.
void SceneRenderer::draw_batches(const Spans& spans, bool blend, const FrameView& view) {
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent shapes are still hidden by opaque ones in front, but leave no depth, so they
        // do not cut each other out.
        glDepthMask(GL_FALSE);
    }
    glBindVertexArray(vao_);
    // The attribute pointers set below refer to whichever buffer is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (int group = 0; group < group_count; ++group) {
        const auto first = spans.begin() + group * shapes_per_group;
        // Skipping an empty group saves a change of program and all its uniforms.
        if (std::all_of(first, first + shapes_per_group,
                        [](const Span& span) { return span.count == 0; })) {
            continue;
        }
        const auto material = static_cast<Material>(group / 2);
        const bool mirrored = group % 2 == 1;
        // Closed shapes hide their back faces: not rasterised at all. The
        // translucent ones keep both, as their look was made with both.
        if (!blend && !mirrored) {
            glEnable(GL_CULL_FACE);
        } else {
            // A mirrored shape's outer faces wind the other way, so culling would remove the very
            // faces that should show.
            glDisable(GL_CULL_FACE);
        }
        set_mesh_uniforms(mesh_program(material, !lights_.empty(), view.fog_mode), view);
        for (int index = group * shapes_per_group; index < (group + 1) * shapes_per_group;
             ++index) {
            const Span span = spans[index];
            if (span.count == 0) {
                continue;
            }
            // GL takes an offset into the bound buffer in the form of a pointer; nothing is read
            // through it on this side.
            auto at = [&span](std::size_t bytes) {
                return reinterpret_cast<void*>(static_cast<std::uintptr_t>(span.offset) + bytes);
            };
            // Pointing the columns at the batch's first instance lets each draw count its
            // instances from zero, though all batches share one buffer.
            for (GLuint column = 0; column < 4; ++column) {
                glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                      at(column * sizeof(glm::vec4)));
            }
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, params)));
            // Undoes batch_index(): the quotient by detail_count is the shape, the remainder the
            // detail.
            const int shape = index % shapes_per_group;
            const auto range =
                shapes_.range(static_cast<engine::MeshShape>(shape / ShapeMeshes::detail_count),
                              static_cast<ShapeMeshes::Detail>(shape % ShapeMeshes::detail_count));
            glDrawArraysInstanced(GL_TRIANGLES, range.first, range.count, span.count);
        }
    }
    // The sky's triangle winds counter-clockwise, which counts as a back face here, so culling
    // left on would remove the sky.
    glDisable(GL_CULL_FACE);
    if (blend) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Draws the world for this frame and returns the view it was drawn with. Without a main camera it
// clears the screen to a dark colour and returns a default view, in which look() has not set
// valid.
FrameView SceneRenderer::draw(engine::World& world, glm::ivec2 size) {
    auto* camera = engine::Camera::main(world);
    if (!camera) {
        glClearColor(0.02f, 0.03f, 0.05f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return {};
    }
    FrameView view = look(world, *camera, size);
    if (sky_kind_ == 0) {
        glClearColor(sky_horizon_.r, sky_horizon_.g, sky_horizon_.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // The colour needs no clearing, since the sky paints each pixel that the opaque shapes
        // leave open.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // The shapes' outer faces wind clockwise on screen, the frame being
    // left-handed.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    collect(world, view);
    upload_instances();
    // Set each frame rather than once, because other drawing, such as ScaledTarget::present(),
    // leaves the depth test off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    draw_batches(opaque_spans_, false, view);
    draw_sky(view);
    draw_batches(translucent_spans_, true, view);
    return view;
}

} // namespace platform
