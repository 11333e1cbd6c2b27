// The replay in a window: a run crashes, Escape opens the replay, and the
// replay's controls and cameras reach the screen; F3 shows the frame-rate
// readouts; once the run is over the results' replay shows its traffic. Screenshots go to the
// build's screenshot folder.
#include "WindowSupport.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/GuiOverlay.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/replay/Game.hpp"
#include "game/replay/ReplayPlayer.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Pixels = std::vector<std::uint8_t>;

// Parses a command line as the program would, with a set seed so that the same run comes up each
// time. The check is an EXPECT because a fatal ASSERT can't be used in a function that returns a
// value.
std::unique_ptr<platform::DesktopPlatform> start_run() {
    auto game = game::hooks();
    platform::DesktopOptions options;
    const std::string& data_dir = window_support::data_dir();
    const char* argv[] = {"replay_window_test", "--mode",         "one-way",    "--seed", "5",
                          "--data-dir",         data_dir.c_str(), "--no-sound", "--msaa", "0"};
    const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
    EXPECT_FALSE(problem) << *problem;
    options.frames = 1; // the fixed frame clock
    return std::make_unique<platform::DesktopPlatform>(options, game);
}

// The press and the release each get a frame of their own: both before a single frame could leave
// the key up by the time the game looks. The second frame also lets a later tap of the same key
// count as a new press.
void tap(platform::DesktopPlatform& desktop, engine::Key key) {
    desktop.input().press(key);
    desktop.frame();
    desktop.input().release(key);
    desktop.frame();
}

void save(platform::DesktopPlatform& desktop, const char* name) {
    window_support::save_shot(desktop, name);
}

// Counts pixels, not rows, that differ within the last rows of two pictures. Both must be tightly
// packed, three bytes a pixel, top row first and of the given size. A pixel counts when its three
// channel differences add up to more than 40: 14 in each channel gives 42 and counts, 13 gives 39
// and does not.
int changed_rows_at_bottom(const Pixels& a, const Pixels& b, glm::ivec2 size, int rows) {
    int count = 0;
    for (int y = size.y - rows; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const auto i = static_cast<std::size_t>((y * size.x + x) * 3);
            const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                          std::abs(a[i + 2] - b[i + 2]);
            count += d > 40 ? 1 : 0;
        }
    }
    return count;
}

TEST(ReplayWindow, ACrashIsWatchedThroughTheReplaysControlsAndCameras) {
    auto desktop = start_run();
    auto& world = desktop->world();
    desktop->frame();
    auto* run = game::GameManager::GM.get();
    ASSERT_NE(run, nullptr);
    run->call("ToggleAcceleration", true);
    // Nobody steers, so the car drives on until it crashes. The limit of 3000 frames turns a run
    // that never crashes into a failure at the assertion below instead of an endless loop.
    for (int i = 0; i < 3000 && run->LevelFailed == 0; ++i) {
        desktop->frame();
    }
    ASSERT_EQ(run->LevelFailed, 1) << "the run never crashed";
    for (int i = 0; i < 20; ++i) {
        desktop->frame();
    }

    tap(*desktop, engine::Key::Escape);
    auto* player = world.find_component<game::ReplayPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->cnvs->active_self());
    for (int i = 0; i < 500; ++i) {
        desktop->frame();
    }
    save(*desktop, "replay-open.png");

    // The bar along the bottom is the replay's: hiding it changes those rows.
    const glm::ivec2 size = desktop->drawable_size();
    // Both pictures come from draw() with no frame() between them, so the world does not move on
    // and the canvas is the only thing this test changes.
    desktop->draw();
    const Pixels shown = desktop->read_pixels();
    player->cnvs->set_active(false);
    desktop->draw();
    const Pixels hidden = desktop->read_pixels();
    player->cnvs->set_active(true);
    // Asks for more than ten full rows' worth of changed pixels in the bottom fifth. At 1280x720
    // that would be over 12800 pixels within the last 144 rows.
    EXPECT_GT(changed_rows_at_bottom(shown, hidden, size, size.y / 5), size.x * 10);

    tap(*desktop, engine::Key::V);
    EXPECT_EQ(player->active_camera(), 1);
    save(*desktop, "replay-roadside.png");
    tap(*desktop, engine::Key::V);
    tap(*desktop, engine::Key::Z);
    save(*desktop, "replay-above-zoomed.png");

    tap(*desktop, engine::Key::F3);
    for (int i = 0; i < 40; ++i) {
        desktop->frame();
    }
    save(*desktop, "replay-with-frame-rate.png");
    auto* counter = world.find("FPS Counter");
    ASSERT_NE(counter, nullptr);
    // Finding the object is not enough: it is the text component's enabled state that tells
    // whether the readout is on.
    EXPECT_TRUE(counter->get_component<engine::Text>()->enabled());

    tap(*desktop, engine::Key::Escape);
    EXPECT_FALSE(player->cnvs->active_self());
    EXPECT_EQ(game::Game::Game_Mode(), game::Game::Game_Modes::RECORD);
    tap(*desktop, engine::Key::F3);

    // The results' replay: the road with the traffic that was on it.
    for (int i = 0; i < 600 && !run->IsGameOver; ++i) {
        desktop->frame();
    }
    ASSERT_TRUE(run->IsGameOver);
    // Called directly, without a key. The same call after the picture is the counterpart of this
    // one, with a frame run after it.
    player->replayEvent();
    for (int i = 0; i < 240; ++i) {
        desktop->frame();
    }
    save(*desktop, "replay-from-the-results.png");
    player->replayEvent();
    desktop->frame();
}

} // namespace
