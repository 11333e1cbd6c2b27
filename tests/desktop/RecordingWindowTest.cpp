// A run played in the window with keys and the mouse is recorded by the
// desktop game, and the headless build of the same commit replays it to the
// same state at every digest; the window plays it back the same way.
#include "WindowSupport.hpp"
#include "engine/record/RunRecording.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Puts a key event on SDL's own queue, so the key takes the same road as a real one instead of
// being set on the game's input directly. SDL_PushEvent copies the event, which is why a local
// will do. Fields not set here stay zero, the key symbol among them.
void push_key(SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
}

// A left click held at a point of the window, in window pixels from the top left.
void push_mouse(int x, int y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// Gives the exit status of a shell command, or -1 when the shell did not exit normally. The checks
// below ask for exactly 0 or 1, so such an end can't pass for either.
int run_program(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecordingWindow, TheHeadlessGameReplaysARunTheWindowRecorded) {
    const auto file = std::filesystem::path(window_support::data_dir()) / "window-run.lrun";
    {
        // The options sit behind a static accessor, so anything an earlier parse left in this
        // process is dropped before the new one.
        game::LaunchOptions::pending().clear();
        auto game = game::hooks();
        platform::DesktopOptions options;
        const std::string& data_dir = window_support::data_dir();
        // Named strings, because argv holds only their c_str() pointers: a temporary would be gone
        // before parse() reads it.
        const std::string record = file.string();
        const char* argv[] = {"recording_window_test",
                              "--mode",
                              "one-way",
                              "--seed",
                              "31",
                              "--record",
                              record.c_str(),
                              "--data-dir",
                              data_dir.c_str(),
                              "--no-sound",
                              "--msaa",
                              "0",
                              "--screensize",
                              "1280x720"};
        options.game_version = LANERUSH_TEST_VERSION; // as the front end would say
        const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
        ASSERT_FALSE(problem) << *problem;
        options.frames = 1; // the fixed frame clock
        auto desktop = std::make_unique<platform::DesktopPlatform>(options, game);
        // Each event is pushed before the frame that should see it. Up goes down at 10 and stays
        // down, Left is held for the 15 frames from 100, the pointer for the 100 frames from 150,
        // and Space goes down at 300. That makes 1 + 2 + 2 + 1 = 6 events, the least the recording
        // must hold.
        for (int frame = 0; frame < 360; ++frame) {
            switch (frame) {
            case 10:
                push_key(SDL_SCANCODE_UP, true);
                break;
            case 100:
                push_key(SDL_SCANCODE_LEFT, true);
                break;
            case 115:
                push_key(SDL_SCANCODE_LEFT, false);
                break;
            case 150:
                // The point fits the 1280x720 asked for above: 95 pixels from the right edge and
                // 115 from the bottom. Another window size or another layout of the pedals needs
                // another point.
                push_mouse(1185, 605, true); // the gas pedal, held
                break;
            case 250:
                push_mouse(1185, 605, false);
                break;
            case 300:
                push_key(SDL_SCANCODE_SPACE, true);
                break;
            default:
                break;
            }
            desktop->frame();
        }
        desktop->save_recording();
    }
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto [recording, refusal] = engine::RunRecording::decode(bytes);
    ASSERT_TRUE(recording) << refusal.reason;
    EXPECT_EQ(recording->frame_count(), 360u);
    // The whole list is compared, in order. The control was not on the command line and is
    // recorded all the same, while the seed has a field of its own.
    EXPECT_EQ(recording->options, (std::vector<std::pair<std::string, std::string>>{
                                      {"mode", "one-way"}, {"control", "buttons"}}));
    EXPECT_EQ(recording->seed, 31u);
    // One digest for every 60 frames: 360 / 60 = 6, and the last frame falls on one of them.
    EXPECT_EQ(recording->checks.size(), 6u);
    std::size_t events = 0;
    for (const auto& frame : recording->frames) {
        events += frame.events.size();
    }
    EXPECT_GE(events, 6u) << "keys, the pointer and the screen's size";

    EXPECT_EQ(run_program(std::string(LANERUSH_HEADLESS) + " --verify " + file.string()), 0);
    const auto shot = std::filesystem::path(LANERUSH_SHOT_DIR) / "playback.png";
    std::filesystem::create_directories(shot.parent_path());
    // Folders of its own that do not exist yet: a playback must leave them so.
    const auto home = std::filesystem::path(window_support::data_dir()) / "playback-home";
    std::filesystem::remove_all(home);
    // The variables are set for this one command. No --data-dir is given, so a data or config
    // folder made by the program in its usual XDG place would turn up under home.
    EXPECT_EQ(run_program("XDG_DATA_HOME=" + (home / "data").string() +
                          " XDG_CONFIG_HOME=" + (home / "config").string() + " " +
                          LANERUSH_DESKTOP + " --no-sound --msaa 0 --playback " + file.string() +
                          " --screenshot " + shot.string()),
              0)
        << "the window's playback matches every digest";
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_FALSE(std::filesystem::exists(home)) << "a playback touches no file: no folder, no lock";
}

TEST(RecordingWindow, ARecordingThatCannotBeWrittenEndsWithStatusOne) {
    const auto missing = std::filesystem::path(window_support::data_dir()) / "no-such-folder";
    std::filesystem::remove_all(missing);
    // The recording's parent folder is missing, so the file can't be created. --frames 5 lets the
    // program end by itself, and its complaint on stderr is dropped to keep the test's output
    // short.
    EXPECT_EQ(run_program(std::string(LANERUSH_DESKTOP) + " --no-sound --msaa 0 --frames 5 " +
                          "--data-dir " + window_support::data_dir() + " --record " +
                          (missing / "run.lrun").string() + " 2>/dev/null"),
              1);
}

} // namespace
