#include "platform/headless/HeadlessPlatform.hpp"

#include "engine/audio/AudioSystem.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/GuiOverlay.hpp"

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
    world.set_service<engine::Store>(store_);
    world.set_service<engine::Analytics>(analytics_);
    world.set_service<engine::Input>(input_);
    world.set_service<engine::Device>(device_);
    world.set_service<engine::AdService>(ads_);
    world.set_service<engine::Settings>(settings_);
    world.set_service<engine::Screen>(screen_);
    world.set_service<engine::RenderSettings>(look_);
    // Reports from other threads land before anything else in the frame.
    world.add_system(queue_);
    world.add_system(input_);
    engine::PhysicsSystem::install(world);
    engine::AudioSystem::install(world, mixer_);
    engine::GuiOverlay::install(world);
    engine::FocusNavigator::install(world);
    analytics_->set_clock(&world.time().realtime_since_startup);
}

HeadlessPlatform::~HeadlessPlatform() {
    // The world's components may still talk to the services while they go.
    world_.reset();
}

void HeadlessPlatform::run_frames(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        world_->step(frame_time_);
    }
}

} // namespace platform
