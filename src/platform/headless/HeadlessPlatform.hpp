#pragma once

#include "engine/ads/MainThreadQueue.hpp"
#include "engine/ads/ScriptedAdProvider.hpp"
#include "engine/audio/RecordingMixer.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/record/RunPlayer.hpp"
#include "engine/record/RunRecorder.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/ScriptedDevice.hpp"
#include "engine/services/Settings.hpp"
#include "engine/services/Store.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct HeadlessOptions {
    // Real time of each displayed frame; the rules tick at 60 Hz whatever it is.
    double frame_time = 1.0 / 60.0;
    std::uint32_t seed = 1;
};

// The engine with no window and no sound: displayed frames of a fixed real
// time, fed to the same 60 Hz tick clock as the window's, a seed, an
// in-memory store, recorded analytics, a scripted device and ad service and a
// recording mixer, so a run replays frame for frame and tests can see
// everything the game asked of the platform.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(HeadlessOptions options = {});
    ~HeadlessPlatform();

    engine::World& world() { return *world_; }
    engine::MemoryStore& store() { return *store_; }
    engine::RecordingAnalytics& analytics() { return *analytics_; }
    engine::Input& input() { return *input_; }
    engine::ScriptedDevice& device() { return *device_; }
    engine::ScriptedAdProvider& ads() { return *ads_; }
    engine::RecordingMixer& mixer() { return *mixer_; }
    engine::Settings& settings() { return *settings_; }
    engine::Screen& screen() { return *screen_; }

    double frame_time() const { return frame_time_; }
    void set_frame_time(double seconds) { frame_time_ = seconds; }
    void set_seed(std::uint32_t seed) { world_->random().seed(seed); }

    // Displayed frames, each running the ticks its real time owes.
    void run_frames(long long frames);
    // Called after every frame run_frames runs: a watch kept over the run.
    void set_after_frame(std::function<void()> after) { after_frame_ = std::move(after); }

    // Records what enters the run from here on (make it before the scene
    // opens); null stops. The recorder must outlive its use here.
    void record(engine::RunRecorder* recorder);
    // Readies a recorded run for play_back(): its store, seed, ad reports,
    // network answers and options; the reason when it cannot be played.
    std::optional<std::string> prepare_playback(engine::RunPlayer& player);
    // Plays the prepared run to its end, or until a digest differs when
    // `stop_at_mismatch`.
    void play_back(engine::RunPlayer& player, bool stop_at_mismatch);

private:
    std::shared_ptr<engine::MemoryStore> store_;
    std::shared_ptr<engine::RecordingAnalytics> analytics_;
    std::shared_ptr<engine::Input> input_;
    std::shared_ptr<engine::ScriptedDevice> device_;
    std::shared_ptr<engine::MainThreadQueue> queue_;
    std::shared_ptr<engine::ScriptedAdProvider> ads_;
    std::shared_ptr<engine::RecordingMixer> mixer_;
    std::shared_ptr<engine::Settings> settings_;
    std::shared_ptr<engine::Screen> screen_;
    std::shared_ptr<engine::RenderSettings> look_;
    std::unique_ptr<engine::World> world_;
    double frame_time_;
    std::function<void()> after_frame_;
    engine::RunRecorder* recorder_ = nullptr;
};

} // namespace platform
