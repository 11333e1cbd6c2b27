#pragma once

#include "engine/ads/AdRequest.hpp"
#include "engine/ads/InitializationStatus.hpp"
#include "engine/ads/RewardedVideo.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class MainThreadQueue;

// The rewarded-video side of an advertising service, as the game uses it.
// Whatever thread a provider works on, the initialisation report and every
// video notification reach the game on the main thread through the queue.
class AdService {
public:
    using InitializationCallback = std::function<void(const InitializationStatus& status)>;

    explicit AdService(std::shared_ptr<MainThreadQueue> queue);
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;
    virtual ~AdService() = default;

    // Starts the service; on_complete runs once, on the main thread, with the
    // state of each adapter.
    void initialize(InitializationCallback on_complete);
    virtual std::unique_ptr<RewardedVideo> create_rewarded_video(const std::string& unit_id) = 0;
    // Keywords, extras and targeting are never sent.
    AdRequest build_request() const { return {}; }
    // The unit identifier the provider publishes for test rewarded videos.
    virtual std::string rewarded_test_unit_id() const = 0;

protected:
    // May be called from any thread; only the first call counts.
    using Completion = std::function<void(InitializationStatus status)>;
    virtual void start_initialization(Completion complete) = 0;

    const std::shared_ptr<MainThreadQueue>& queue() const { return queue_; }

private:
    std::shared_ptr<MainThreadQueue> queue_;
};

} // namespace engine
