#pragma once

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/Store.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

struct HeadlessOptions {
    double frame_time = 1.0 / 60.0;
    std::uint32_t seed = 1;
};

// The engine with no window and no sound: a fixed real frame time, a seed,
// an in-memory store and recorded analytics, so a run replays frame for frame.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(HeadlessOptions options = {});

    engine::World& world() { return *world_; }
    engine::MemoryStore& store() { return *store_; }
    engine::RecordingAnalytics& analytics() { return *analytics_; }
    engine::Input& input() { return *input_; }

    double frame_time() const { return frame_time_; }
    void set_frame_time(double seconds) { frame_time_ = seconds; }
    void set_seed(std::uint32_t seed) { world_->random().seed(seed); }

    void run_frames(long long frames);

private:
    std::shared_ptr<engine::MemoryStore> store_;
    std::shared_ptr<engine::RecordingAnalytics> analytics_;
    std::shared_ptr<engine::Input> input_;
    std::unique_ptr<engine::World> world_;
    double frame_time_;
};

} // namespace platform
