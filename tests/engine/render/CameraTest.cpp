/*
 * Checks how a camera maps world points to pixels and back, which camera a world picks as its main
 * one, and how fog grows with distance. The projection tests pose the camera through CameraScene
 * and compare world_to_screen() with known positions, with the camera's matrices and with
 * screen_to_ray(). Screen x and y are pixels that grow to the right and upwards, and z is the
 * depth in front of the camera.
 */
#include "engine/render/Camera.hpp"

#include "engine/core/World.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"

#include <gtest/gtest.h>
#include <memory>

using engine::Camera;

namespace {

constexpr glm::vec2 screen{1280, 720};

// The members are initialised in the order they are declared, and each needs the one before it, so
// the order must stay.
struct CameraScene {
    engine::World world;
    engine::GameObject& object = world.create_object("cam");
    Camera& camera = object.add_component<Camera>();
};

} // namespace

TEST(CameraProjection, PointsLandWhereTheyAreSeen) {
    CameraScene scene;
    scene.object.set_position({0, 5, -10});
    const auto ahead = scene.camera.world_to_screen({0, 5, 10}, screen);
    EXPECT_NEAR(ahead.x, 640, 1e-3f);
    EXPECT_NEAR(ahead.y, 360, 1e-3f);
    EXPECT_NEAR(ahead.z, 20, 1e-4f);

    // At 60 degrees a point on the upper edge of the view is tan(30) * depth up.
    const float edge = std::tan(glm::radians(30.0f)) * 20.0f;
    // tan(30) * 20 is about 11.55, so the point at y = 16.55 lands on the top row, 720.
    EXPECT_NEAR(scene.camera.world_to_screen({0, 5 + edge, 10}, screen).y, 720, 1e-2f);

    const auto right = scene.camera.world_to_screen({3, 5, 10}, screen);
    EXPECT_GT(right.x, 640);
    EXPECT_NEAR(right.y, 360, 1e-3f);
    const auto below_left = scene.camera.world_to_screen({-3, 2, 10}, screen);
    EXPECT_LT(below_left.x, 640);
    EXPECT_LT(below_left.y, 360);

    // A negative depth marks a point behind the camera; its x and y are not checked.
    const auto behind = scene.camera.world_to_screen({0, 5, -20}, screen);
    EXPECT_LT(behind.z, 0);
}

TEST(CameraProjection, FollowsTheObjectsTurnAndTheFieldOfView) {
    CameraScene scene;
    // Turned 90 degrees about y the camera looks along +x, and +z is on its left.
    scene.object.set_local_euler_angles({0, 90, 0});
    const auto ahead = scene.camera.world_to_screen({10, 0, 0}, screen);
    EXPECT_NEAR(ahead.x, 640, 1e-3f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    EXPECT_LT(scene.camera.world_to_screen({10, 0, 2}, screen).x, 640);

    const float wide = scene.camera.world_to_screen({10, 0, -2}, screen).x;
    scene.camera.field_of_view = 30;
    // A narrower view magnifies. At depth 10 half the view is 5.77 high at 60 degrees and 2.68 at
    // 30, so a point 2 to the right moves from about x = 765 to 909.
    EXPECT_GT(scene.camera.world_to_screen({10, 0, -2}, screen).x, wide);
}

TEST(CameraProjection, TheMatricesAndTheRayAgreeWithTheProjection) {
    CameraScene scene;
    scene.object.set_position({2, 8, -15});
    scene.object.set_local_euler_angles({20, -10, 0});
    const glm::vec3 points[] = {{0, 0, 10}, {-7.5f, 0.5f, 30}, {4, 2, 0}};
    const glm::mat4 clip =
        scene.camera.projection_matrix(screen.x / screen.y) * scene.camera.view_matrix();
    for (const auto& point : points) {
        const auto projected = scene.camera.world_to_screen(point, screen);
        const glm::vec4 c = clip * glm::vec4(point, 1.0f);
        // Dividing by w gives -1 to 1 across the screen, which is scaled to pixels: 0 becomes 640.
        EXPECT_NEAR((c.x / c.w + 1) * 0.5f * screen.x, projected.x, 1e-2f);
        EXPECT_NEAR((c.y / c.w + 1) * 0.5f * screen.y, projected.y, 1e-2f);

        const auto ray = scene.camera.screen_to_ray({projected.x, projected.y}, screen);
        // Going the point's distance along the ray reaches the point only if the direction has
        // length 1, so this checks that too.
        const glm::vec3 along = ray.origin + ray.direction * glm::length(point - ray.origin);
        EXPECT_NEAR(glm::length(along - point), 0.0f, 1e-3f);
    }
}

TEST(CameraProjection, UsesTheScreenServiceWhenNoSizeIsGiven) {
    CameraScene scene;
    auto service = std::make_shared<engine::Screen>();
    service->set_size({1920, 1080});
    scene.world.set_service<engine::Screen>(service);
    // Without a size argument the camera takes the service's 1920 by 1080, whose centre is 960,
    // 540.
    const auto centre = scene.camera.world_to_screen({0, 0, 5});
    EXPECT_NEAR(centre.x, 960, 1e-3f);
    EXPECT_NEAR(centre.y, 540, 1e-3f);
}

TEST(CameraMain, PrefersTheTaggedEnabledCamera) {
    engine::World world;
    auto& top = world.create_object("top").add_component<Camera>();
    auto& hood = world.create_object("hood").add_component<Camera>();
    EXPECT_EQ(Camera::main(world), &hood); // drawn last
    // The tag outranks the drawing order, but only while the camera is enabled: once "top" is
    // disabled, the untagged "hood" is chosen again. With no usable camera left the result is
    // null.
    top.game_object().set_tag("MainCamera");
    EXPECT_EQ(Camera::main(world), &top);
    top.set_enabled(false);
    EXPECT_EQ(Camera::main(world), &hood);
    hood.game_object().set_active(false);
    EXPECT_EQ(Camera::main(world), nullptr);
}

TEST(RenderSettings, FogThickensWithDistance) {
    engine::RenderSettings settings;
    EXPECT_FLOAT_EQ(settings.fog_amount(1000), 0.0f);
    settings.fog = true;
    settings.fog_start = 100;
    settings.fog_end = 300;
    EXPECT_FLOAT_EQ(settings.fog_amount(50), 0.0f);
    // Linear fog is (200 - 100) / (300 - 100) = 0.5 here, held to 0 before the start and 1 past
    // the end.
    EXPECT_FLOAT_EQ(settings.fog_amount(200), 0.5f);
    EXPECT_FLOAT_EQ(settings.fog_amount(400), 1.0f);
    settings.fog_mode = engine::FogMode::Exponential;
    settings.fog_density = 0.01f;
    // The exponential mode ignores start and end: 1 - exp(-0.01 * 100) is about 0.63 at a distance
    // where linear fog would still be 0.
    EXPECT_NEAR(settings.fog_amount(100), 1.0f - std::exp(-1.0f), 1e-6f);
}
