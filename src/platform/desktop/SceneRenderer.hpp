#pragma once

#include "platform/desktop/GlProgram.hpp"
#include "platform/desktop/ShapeMeshes.hpp"
#include "platform/desktop/StreamBuffer.hpp"

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <vector>

namespace engine {
class World;
class Camera;
} // namespace engine

namespace platform {

// What one frame is seen through and the air it is seen in, shared by the
// passes that draw into the 3D view.
struct FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 view_projection{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::ivec2 size{1280, 720};
    glm::vec3 fog_color{0.7f};
    float haze_distance = 500.0f; // distance at which the air hides 63% of a colour
    int fog_mode = 0;             // the scene's own fog: 0 none, 1 linear, 2 exponential
    glm::vec3 fog_params{0.0f};   // start, end, density
    bool night = false;
    float overcast = 0.0f; // 0 clear .. 1 heavy rain
    bool valid = false;    // false when no camera is enabled
};

// Draws the world's shapes through its main camera: the shapes lit by the
// sun and, at night, by the point lights and glowing shapes near enough to
// show, soft contact shadows under cars, a haze that blends far geometry into
// the horizon so the streamed road never ends at a hard edge, and a sky (day,
// night, or the plain background colour) filling what the world leaves
// uncovered. The scene's own fog comes on top.
//
// Built for a software renderer's budget: sun light and shine per vertex,
// asphalt grain, clouds and stars read from textures baked at start-up, the
// sky drawn last behind the world so each pixel is shaded once, nearby shapes
// front to back, small far shapes at a lower detail, and every buffer of a
// fixed size made once.
class SceneRenderer {
public:
    void init();
    void release();
    FrameView draw(engine::World& world, glm::ivec2 size);
    // Shaders are compiled for the materials, lights and fog a frame first
    // needs; this compiles all of them now, throwing if the driver refuses one.
    void compile_every_variant();

    // At most this many shapes are drawn in a frame; the farthest go first.
    static constexpr int max_instances = 8192;
    static constexpr int max_lights = 16;

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 params; // emissive, material, 0, 0
    };
    struct PointLight {
        glm::vec4 position_range;
        glm::vec4 color_intensity;
    };
    struct Glow {
        float distance;
        PointLight light;
    };
    // What a shape's pixels are shaded as; each has a shader of its own.
    enum Material { Plain, Asphalt, Shadow, material_count };
    // A group is a material, drawn one-sided, or two-sided for mirrored
    // shapes whose faces turn the other way.
    static constexpr int group_count = material_count * 2;
    static constexpr int shapes_per_group = ShapeMeshes::shape_count * ShapeMeshes::detail_count;
    static constexpr int batch_count = group_count * shapes_per_group;
    static int batch_index(Material material, bool mirrored, engine::MeshShape shape,
                           ShapeMeshes::Detail detail);
    using Batches = std::array<std::vector<Instance>, batch_count>;
    // Where a batch's instances sit in the frame's buffer.
    struct Span {
        GLintptr offset = 0;
        GLsizei count = 0;
    };
    using Spans = std::array<Span, batch_count>;

    FrameView look(engine::World& world, const engine::Camera& camera, glm::ivec2 size);
    void collect(engine::World& world, const FrameView& view);
    void choose_lights(engine::World& world, const FrameView& view);
    void draw_sky(const FrameView& view);
    GlProgram& mesh_program(Material material, bool lights, int fog_mode);
    void set_mesh_uniforms(const GlProgram& program, const FrameView& view);
    void upload_instances();
    void draw_batches(const Spans& spans, bool blend, const FrameView& view);

    std::map<int, GlProgram> mesh_programs_; // by variant, compiled when first drawn
    GlProgram day_sky_;
    GlProgram night_sky_;
    ShapeMeshes shapes_;
    StreamBuffer instances_;
    GLuint vao_ = 0;
    GLuint sky_vao_ = 0;
    GLuint sky_vbo_ = 0;
    GLuint grain_texture_ = 0;
    GLuint sky_texture_ = 0;
    Batches opaque_;
    Batches translucent_;
    Spans opaque_spans_{};
    Spans translucent_spans_{};
    std::vector<Instance> staging_;
    std::vector<Glow> glows_;
    std::vector<PointLight> lights_;
    glm::vec3 sun_direction_{0.0f, -1.0f, 0.0f};
    glm::vec3 sun_color_{0.0f};
    glm::vec3 sky_zenith_{0.0f};
    glm::vec3 sky_horizon_{0.0f};
    glm::vec3 ambient_{0.4f};
    int sky_kind_ = 0; // 0 background colour, 1 day, 2 night
};

} // namespace platform
