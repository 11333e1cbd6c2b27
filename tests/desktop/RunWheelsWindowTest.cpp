// A run's car in a window, seen from beside: its wheels turn while it drives
// and stand still once the run is over. Screenshots go to the build's
// screenshot folder.
#include "WindowSupport.hpp"
#include "game/core/GameManager.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

std::unique_ptr<platform::DesktopPlatform> start_run() {
    auto game = game::hooks();
    platform::DesktopOptions options;
    const std::string& data_dir = window_support::data_dir();
    const char* argv[] = {"wheels_window_test", "--mode",         "one-way",    "--seed", "5",
                          "--data-dir",         data_dir.c_str(), "--no-sound", "--msaa", "0"};
    const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
    EXPECT_FALSE(problem) << *problem;
    options.frames = 1; // the fixed frame clock
    return std::make_unique<platform::DesktopPlatform>(options, game);
}

glm::quat front_left_wheel(engine::GameObject& car) {
    return car.find_child("Body")->find_child("Wheel")->local_rotation();
}

void save(platform::DesktopPlatform& desktop, const char* name) {
    window_support::save_shot(desktop, name);
}

TEST(RunWheelsWindow, TheCarsWheelsTurnWhileItDrivesAndStandStillAfterTheRun) {
    auto desktop = start_run();
    auto& world = desktop->world();
    desktop->frame();
    auto* run = game::GameManager::GM.get();
    ASSERT_NE(run, nullptr);
    auto& car = *run->Player;
    // The run's camera, taken off its follow and put beside the car.
    auto* side = world.find("Main Camera");
    ASSERT_NE(side, nullptr);
    side->get_component<game::cameraMovement>()->set_enabled(false);
    side->set_parent(&car, false);
    side->set_local_position({-6.5f, 1.3f, 0.3f});
    side->set_local_euler_angles({6, 90, 0});

    run->call("ToggleAcceleration", true);
    for (int i = 0; i < 150; ++i) {
        desktop->frame();
    }
    ASSERT_GT(run->_speed, 30.0f);
    const glm::quat before = front_left_wheel(car);
    desktop->frame();
    EXPECT_NE(front_left_wheel(car), before) << "turning at speed";
    save(*desktop, "run-wheels-turning.png");

    run->PlayerLives = 1;
    run->GameOver();
    for (int i = 0; i < 5; ++i) {
        desktop->frame();
    }
    const glm::quat stopped = front_left_wheel(car);
    for (int i = 0; i < 30; ++i) {
        desktop->frame();
    }
    EXPECT_EQ(front_left_wheel(car), stopped) << "still after the run";
    save(*desktop, "run-wheels-after-the-run.png");
}

} // namespace
