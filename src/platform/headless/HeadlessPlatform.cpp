#include "platform/headless/HeadlessPlatform.hpp"

namespace platform {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : store_(std::make_shared<engine::MemoryStore>()),
      analytics_(std::make_shared<engine::RecordingAnalytics>()),
      input_(std::make_shared<engine::Input>()), world_(std::make_unique<engine::World>()),
      frame_time_(options.frame_time) {
    world_->random().seed(options.seed);
    world_->set_service<engine::Store>(store_);
    world_->set_service<engine::Analytics>(analytics_);
    world_->set_service<engine::Input>(input_);
    world_->add_system(input_);
    analytics_->set_clock(&world_->time().realtime_since_startup);
}

void HeadlessPlatform::run_frames(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        world_->step(frame_time_);
    }
}

} // namespace platform
