// Every renderer's shaders compile, link and draw under each GL the game
// targets: desktop GL 3.3 core and GL ES 3.0, the language of WebGL 2.
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "platform/desktop/ParticleRenderer.hpp"
#include "platform/desktop/ScaledTarget.hpp"
#include "platform/desktop/SceneRenderer.hpp"
#include "platform/desktop/UiRenderer.hpp"

#include <SDL.h>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace {

using platform::GlslTarget;

// One test parameter: the first fields say which context to ask SDL for, and language is what the
// shader code must then detect by itself.
struct Target {
    const char* name;
    int profile;
    int major;
    int minor;
    GlslTarget language;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Target's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

// Owns SDL's video start, the window and its context for one test. The constructor reports no
// failure itself: when a step fails context_ stays null, and the caller must ask open() before any
// GL call.
class GlWindow {
public:
    explicit GlWindow(const Target& target) {
        SDL_Init(SDL_INIT_VIDEO);
        // SDL reads these attributes when the window and context are created, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, target.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, target.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, target.minor);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("shaders", 0, 0, 320, 180, SDL_WINDOW_OPENGL);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    }
    ~GlWindow() {
        // Torn down in reverse order of creation, with null checks because construction may have
        // stopped halfway.
        if (context_) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
    }
    bool open() const { return context_ != nullptr; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// Reads from the framebuffer bound at the time. GL counts y from the bottom, so a large y is near
// the top of the picture.
std::array<unsigned char, 4> pixel(int x, int y) {
    std::array<unsigned char, 4> rgba{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A red box in front of a day sky, seen from a little above.
void build_scene(engine::World& world) {
    auto settings = std::make_shared<engine::RenderSettings>();
    settings->skybox = "SB_Day";
    world.set_service(settings);
    // Eye and box share x 0 and height 1, which puts the box in the middle of the picture, where
    // expect_box_before_sky takes its sample.
    auto& eye = world.create_object("Eye");
    eye.set_position({0, 1, -6});
    eye.add_component<engine::Camera>();
    auto& box = world.create_object("Box");
    box.set_position({0, 1, 0});
    box.add_component<engine::MeshRenderer>(engine::MeshShape::Box, glm::vec3(2.0f),
                                            glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
}

class ShaderTargetWindow : public testing::TestWithParam<Target> {};

// The box in the middle is red, not hidden by the sky drawn after it; the
// sky above it is blue.
void expect_box_before_sky(glm::ivec2 size) {
    const auto box = pixel(size.x / 2, size.y / 2);
    EXPECT_GT(box[0], 2 * box[2]) << "the box is red, not hidden by the sky";
    // Four rows below the top edge: row 176 when the height is 180.
    const auto sky = pixel(size.x / 2, size.y - 4);
    EXPECT_GT(sky[2], sky[0]) << "the sky is blue above the box";
    // A dim blue such as 10, 10, 40 would pass the line above but not this one. The black clear
    // colour fails both.
    EXPECT_GT(sky[2], 100);
}

TEST_P(ShaderTargetWindow, EveryRendererCompilesAndTheWorldIsDrawnBeforeTheSky) {
    const Target& target = GetParam();
    // Declared before the renderers so that it is destroyed after them: their GL objects need a
    // living context.
    GlWindow window(target);
    ASSERT_TRUE(window.open()) << target.name << ": " << SDL_GetError();
    EXPECT_EQ(platform::GlProgram::context_target(), target.language);

    platform::SceneRenderer scene;
    platform::ParticleRenderer particles;
    platform::UiRenderer ui;
    // A shader the driver refuses throws with its log.
    ASSERT_NO_THROW(scene.init());
    // The small scene below uses only some of the variants, so the rest are compiled here or they
    // would go untested.
    ASSERT_NO_THROW(scene.compile_every_variant());
    ASSERT_NO_THROW(particles.init());
    ASSERT_NO_THROW(ui.init(platform::FontAtlas()));

    engine::World world;
    build_scene(world);
    const glm::ivec2 size{320, 180};
    glViewport(0, 0, size.x, size.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Comes first because the particles are drawn with the view it returns.
    const platform::FrameView view = scene.draw(world, size);
    ASSERT_TRUE(view.valid);
    particles.draw(world, view, 1.0f / 60.0f);
    ui.draw(world, size, {});
    // GL keeps an error flag until it is read, so one call here covers all the draws above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expect_box_before_sky(size);

    // The same at half the resolution, stretched over the window.
    platform::ScaledTarget scaled;
    ASSERT_NO_THROW(scaled.init());
    // Wipes the first picture from the window; otherwise it would still satisfy the colour checks
    // even if present() drew nothing.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::ivec2 half = platform::ScaledTarget::size_for(size, 0.5f);
    scaled.begin(half);
    // The scene is given the smaller size, 160x90 for a window of 320x180, while present() takes
    // the full one, so the same sample points serve both passes.
    scene.draw(world, half);
    scaled.present(size);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expect_box_before_sky(size);
    scaled.release();

    scene.release();
    particles.release();
    ui.release();
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ShaderTargetWindow,
    testing::Values(Target{"desktop", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, GlslTarget::Desktop330},
                    Target{"es", SDL_GL_CONTEXT_PROFILE_ES, 3, 0, GlslTarget::Es300}),
    [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

} // namespace
