// The Proving Ground in a window, opened by --scene: holding "Vertical" drives
// the wheel-collider car away, its wheels turning under it, with both speed
// readouts on screen. Screenshots go to the build's screenshot folder.
#include "WindowSupport.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Text.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/vehicle/RCCPlayerMovement.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Builds the platform but steps no frame, leaving every step to the test. The message after
// EXPECT_FALSE is evaluated only when the expectation fails, so *problem is read only when parse
// returned one.
std::unique_ptr<platform::DesktopPlatform> open_proving_ground() {
    auto game = game::hooks();
    platform::DesktopOptions options;
    const std::string& data_dir = window_support::data_dir();
    const char* argv[] = {"proving_window_test", "--scene",    "Proving Ground", "--data-dir",
                          data_dir.c_str(),      "--no-sound", "--msaa",         "0"};
    const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
    EXPECT_FALSE(problem) << *problem;
    options.frames = 1; // the fixed frame clock
    return std::make_unique<platform::DesktopPlatform>(options, game);
}

// Gives "(none)" when the object or its Text is absent, so a missing readout fails a comparison
// with a readable value, not a null dereference.
std::string label(engine::World& world, const char* name) {
    auto* object = world.find(name);
    auto* text = object ? object->get_component<engine::Text>() : nullptr;
    return text ? text->text : "(none)";
}

TEST(ProvingGroundWindow, HoldingVerticalDrivesTheCarFiftyMetresWithItsReadouts) {
    auto desktop = open_proving_ground();
    auto& world = desktop->world();
    // These frames run before the start position is read, so any movement while the scene settles
    // is left out of the measured distance.
    for (int i = 0; i < 60; ++i) {
        desktop->frame();
    }
    auto* car = world.find_component<game::RCCPlayerMovement>();
    ASSERT_TRUE(car);
    const float start = car->game_object().position().z;
    desktop->input().press(engine::Key::UpArrow);
    for (int i = 0; i < 12 * 60; ++i) {
        desktop->frame();
    }
    // Only travel towards positive z counts: reversing or sliding sideways cannot satisfy it.
    EXPECT_GT(car->game_object().position().z - start, 50.0f);
    // rfind with position 0 can match only at the very start, so this is a prefix test and the
    // changing number after it is ignored.
    EXPECT_EQ(label(world, "Car Speed").rfind("currentSpeed ", 0), 0u) << label(world, "Car Speed");
    EXPECT_EQ(label(world, "Keyboard Speed"), "speed 1515.0");

    window_support::save_shot(*desktop, "proving_ground.png");
    // From beside the car, where its wheels show turning.
    auto* camera = world.find("Main Camera");
    ASSERT_TRUE(camera);
    camera->set_local_position({-7.0f, 1.4f, 0.5f});
    camera->set_local_euler_angles({6, 90, 0});
    // The moved camera reaches the picture only once another frame is drawn.
    desktop->frame();
    window_support::save_shot(*desktop, "proving_ground_side.png");

    // Up is let go first so that steering is the only key held.
    desktop->input().release(engine::Key::UpArrow);
    desktop->input().press(engine::Key::RightArrow);
    for (int i = 0; i < 30; ++i) {
        desktop->frame();
    }
    // The comparison is exact, so thirty frames must be enough to reach full lock, not just come
    // near it.
    EXPECT_EQ(car->WheelFR->steer_angle, 45.0f);
    window_support::save_shot(*desktop, "proving_ground_steering.png");
}

} // namespace
