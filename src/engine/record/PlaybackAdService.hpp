#pragma once

#include "engine/ads/AdService.hpp"
#include "engine/record/RunRecording.hpp"

#include <memory>
#include <vector>

namespace engine {

// The ad service of a played-back run: it asks nobody and hands the game the
// recorded reports, each at the drain of the report queue where the game
// heard it first. Reports for a video the game has not made are dropped,
// as a real service's are once their video is gone.
class PlaybackAdService : public AdService {
public:
    PlaybackAdService(std::shared_ptr<MainThreadQueue> queue,
                      std::vector<RunRecording::AdReport> reports);
    ~PlaybackAdService() override;

    std::unique_ptr<RewardedVideo> create_rewarded_video(const std::string& unit_id) override;
    std::string rewarded_test_unit_id() const override { return "playback-rewarded-test-unit"; }

protected:
    void start_initialization(Completion complete) override;

private:
    class Video;
    struct Core;

    std::shared_ptr<MainThreadQueue> queue_;
    std::shared_ptr<Core> core_;
};

} // namespace engine
