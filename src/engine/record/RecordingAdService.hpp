#pragma once

#include "engine/ads/AdService.hpp"
#include "engine/record/RunRecording.hpp"

#include <functional>
#include <memory>

namespace engine {

// Stands between the game and the real ad service and notes each report as
// it reaches the game: which video (in the order they were made), what, and
// at which drain of the report queue. A report takes one drain longer to
// reach the game than without it; a played-back run hands it in at that
// same drain (PlaybackAdService).
class RecordingAdService : public AdService {
public:
    using Sink = std::function<void(RunRecording::AdReport report)>;

    RecordingAdService(std::shared_ptr<MainThreadQueue> queue, std::shared_ptr<AdService> inner,
                       Sink sink);

    std::unique_ptr<RewardedVideo> create_rewarded_video(const std::string& unit_id) override;
    std::string rewarded_test_unit_id() const override { return inner_->rewarded_test_unit_id(); }

protected:
    void start_initialization(Completion complete) override;

private:
    class Video;

    std::shared_ptr<MainThreadQueue> queue_;
    std::shared_ptr<AdService> inner_;
    std::shared_ptr<Sink> sink_;
    std::uint32_t videos_made_ = 0;
};

} // namespace engine
