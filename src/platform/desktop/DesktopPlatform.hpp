#pragma once

#include "engine/core/GameHooks.hpp"
#include "platform/desktop/DesktopOptions.hpp"
#include "platform/desktop/FontCache.hpp"
#include "platform/desktop/StartupStages.hpp"

#include <SDL.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class World;
class Input;
class Screen;
class Store;
class LocalAdProvider;
class DesktopDevice;
class FileStore;
class GameFiles;
class MainThreadQueue;
class RunPlayer;
class RunRecorder;
} // namespace engine

namespace platform {

class SceneRenderer;
class ParticleRenderer;
class UiRenderer;
class ScaledTarget;
class InputRouter;
class SdlMixer;
class DynamicScale;

// Another copy of the game runs with the same data folder.
struct FolderInUse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The game in a window: an SDL2 window with an OpenGL 3.3 core context, the
// engine with the desktop's services (progress file, local analytics, the
// device, the local ad provider, synthesised sound), input from keyboard,
// mouse, touch, gamepads and tilt, and the renderer. Losing focus pauses the
// run through the game's hook and flushes the store; so does quitting.
class DesktopPlatform {
public:
    // Throws std::runtime_error when no window or GL context can be had, and
    // FolderInUse (after a message box) when another copy holds the data folder.
    DesktopPlatform(const DesktopOptions& options, const engine::GameHooks& game);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    engine::World& world() { return *world_; }
    engine::Input& input() { return *input_; }

    // Runs until the player quits or the frame count is reached; exit status.
    int run();
    // One frame: events, a world step, drawing, presenting.
    void frame();
    // Draws the world as it stands, without stepping it.
    void draw();
    // The drawn frame as RGB rows from the top.
    std::vector<std::uint8_t> read_pixels() const;
    bool save_png(const std::filesystem::path& file) const;
    glm::ivec2 drawable_size() const;
    bool quitting() const { return quit_; }
    double seconds_to_first_frame() const { return first_frame_seconds_; }
    // Where the time to the first frame went; complete once a frame was shown.
    const StartupStages& startup() const { return startup_; }
    // Samples a pixel of the window's context has, and the GL renderer's name.
    int samples() const { return samples_; }
    const std::string& renderer() const { return renderer_; }
    // The font atlas came from the data folder's cache rather than being built.
    bool font_from_cache() const { return font_from_cache_; }
    // Playing back a recording: whether every digest so far matched, and
    // what differs first when not; empty when all match.
    std::string playback_mismatch() const;
    // The files the run is recorded to when it ends: --record's, and the
    // data folder's last run unless nothing is saved.
    std::vector<std::filesystem::path> recording_files() const;
    // Writes the run so far to those files (run() does when it ends).
    // False when the recording the player asked for (--record) was not written.
    bool save_recording() const;
    void set_fullscreen(bool fullscreen);
    // Lets go of every control, pauses the run and saves: the window lost
    // focus, or the page it lives in was hidden.
    void focus_lost();
    // An accelerometer reading from outside SDL (a browser's motion events),
    // in g as the engine reads it; from the first one on it steers.
    void set_motion_reading(glm::vec3 reading_in_g);
    // Where the screen's notch and corners leave controls room, in drawable pixels.
    void set_safe_insets(float left, float bottom, float right, float top);
    // Pixels to a CSS pixel of a touch screen, which sizes its touch targets.
    void set_touch_density(float pixels_per_css);
    // Whether keys or the mouse make up a tilt reading without a sensor.
    void set_tilt_stand_in(bool stands_in);
    // Something covers the game (a page held upright, graphics lost): it
    // pauses the run as a lost focus does, and until uncovered the world
    // stands still and nothing is drawn. Uncovering pauses a run once more,
    // so the player resumes it only once the game can be seen.
    void set_covered(bool covered);
    bool covered() const { return covered_; }
    // Makes every GPU resource anew, after the old ones were lost with the context.
    void rebuild_gpu_resources();
    // A short line over the game, as a share or a missing sensor leaves.
    void show_notice(std::string text, double seconds = 2.5);
    engine::FileStore& store();
    long long frames_drawn() const { return frames_drawn_; }

private:
    void start_font(const DesktopOptions& options);
    void init_gpu_resources();
    void release_gpu_resources();
    void drain_events();
    void open_window(const DesktopOptions& options);
    void open_window_with(int samples, const DesktopOptions& options);
    void install_services(const DesktopOptions& options);
    void report_startup() const;
    void start_recording_or_playback();
    // The real frame time, or the recording's, fed to the world.
    double frame_time_to_run(double real_frame_time);
    void handle_events();
    void flush_store();
    bool tap_card(glm::vec2 at);
    // Sleeps out the rest of the frame when the window keeps a pace of its own.
    void keep_pace(std::chrono::steady_clock::time_point frame_start, double frame_time) const;

    engine::GameHooks game_;
    DesktopOptions options_;
    // First, so that it times the data folder too.
    StartupStages startup_;
    // Holds the data folder's lock: it goes after everything that may still write.
    std::unique_ptr<engine::GameFiles> files_;
    // Reads or builds the font atlas, then writes its cache: it ends before the folder's lock.
    std::future<FontCache::Opened> font_ready_;
#ifndef __EMSCRIPTEN__
    std::jthread font_worker_; // a browser's page has one thread, and reads the font on it
#endif
    int samples_ = 0;
    bool font_from_cache_ = false;
    std::string renderer_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<engine::World> world_;
    std::shared_ptr<engine::Input> input_;
    std::shared_ptr<engine::Screen> screen_;
    std::shared_ptr<engine::FileStore> store_;
    std::shared_ptr<engine::DesktopDevice> device_;
    std::shared_ptr<engine::MainThreadQueue> queue_;
    std::shared_ptr<engine::LocalAdProvider> ads_;
    std::shared_ptr<SdlMixer> mixer_;
    std::unique_ptr<SceneRenderer> scene_renderer_;
    std::unique_ptr<ParticleRenderer> particles_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<ScaledTarget> scaled_; // only when the 3D view is drawn smaller
    std::unique_ptr<DynamicScale> dynamic_scale_;
    std::unique_ptr<InputRouter> router_;
    std::unique_ptr<engine::RunRecorder> recorder_;
    std::unique_ptr<engine::RunPlayer> player_;
    std::uint32_t seed_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_frame_;
    std::string notice_;
    double notice_until_ = 0;
    bool start_notice_shown_ = false;
    double first_frame_seconds_ = -1;
    long long frames_drawn_ = 0;
    float last_real_dt_ = 0;
    std::array<long long, 4> frames_by_ticks_{}; // frames that ran 0, 1, 2, 3+ ticks
    bool fullscreen_ = false;
    bool covered_ = false;
    bool quit_ = false;
    bool fixed_clock_ = false;
};

} // namespace platform
