/*
 * Builds a world around in-memory and scripted services and moves it on one displayed frame at a
 * time. The constructor seeds the world's random numbers and installs the services before any
 * frame runs. run_frames then feeds it the fixed frame time, through the recorder when one is set,
 * while play_back takes each frame's time from the recorded run instead.
 */
#include "platform/headless/HeadlessPlatform.hpp"

#include "engine/services/PlatformServices.hpp"

namespace platform {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : store_(std::make_shared<engine::MemoryStore>()),
      analytics_(std::make_shared<engine::RecordingAnalytics>()),
      input_(std::make_shared<engine::Input>()),
      device_(std::make_shared<engine::ScriptedDevice>()),
      queue_(std::make_shared<engine::MainThreadQueue>()),
      ads_(std::make_shared<engine::ScriptedAdProvider>(queue_)),
      mixer_(std::make_shared<engine::RecordingMixer>()),
      settings_(std::make_shared<engine::Settings>()), screen_(std::make_shared<engine::Screen>()),
      look_(std::make_shared<engine::RenderSettings>()), world_(std::make_unique<engine::World>()),
      frame_time_(options.frame_time) {
    auto& world = *world_;
    world.random().seed(options.seed);
    const engine::PlatformServices services{.store = store_,
                                            .analytics = analytics_,
                                            .input = input_,
                                            .device = device_,
                                            .queue = queue_,
                                            .ads = ads_,
                                            .settings = settings_,
                                            .screen = screen_,
                                            .look = look_,
                                            .mixer = mixer_};
    services.install(world);
    // This hands over the address of a field inside the world, so the clock is good only while
    // world_ lives.
    analytics_->set_clock(&world.time().realtime_since_startup);
}

HeadlessPlatform::~HeadlessPlatform() {
    // The world's components may still talk to the services while they go.
    world_.reset();
}

void HeadlessPlatform::run_frames(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        // The recorder is given the frame time and hands back the one the world runs with;
        // end_frame closes the frame before the after-frame watch is called.
        if (recorder_) {
            world_->run_frame(recorder_->begin_frame(frame_time_));
            recorder_->end_frame();
        } else {
            world_->run_frame(frame_time_);
        }
        if (after_frame_) {
            after_frame_();
        }
    }
}

void HeadlessPlatform::record(engine::RunRecorder* recorder) {
    recorder_ = recorder;
    if (recorder_) {
        recorder_->listen(input_, nullptr, device_);
        world_->set_service<engine::AdService>(recorder_->stand_in_for(queue_, ads_));
    } else {
        world_->set_service<engine::AdService>(ads_);
    }
}

std::optional<std::string> HeadlessPlatform::prepare_playback(engine::RunPlayer& player) {
    return player.prepare(queue_);
}

void HeadlessPlatform::play_back(engine::RunPlayer& player, bool stop_at_mismatch) {
    // The mismatch is looked at between frames, so the frame that differs has run in full.
    while (!player.done() && !(stop_at_mismatch && player.first_mismatch())) {
        world_->run_frame(player.begin_frame());
        player.end_frame();
    }
}

} // namespace platform
