/*
 * Wraps another ad service and writes down what it reports. Each Video owns an inner video: load
 * and show go inward, while the inner callbacks come back out, first to the shared sink as a
 * report and then to the game through the wrapper's own reporter. Initialization is noted and
 * passed on in the same order. The video and drain numbers are what PlaybackAdService later uses
 * to find the receiver and the moment.
 */
#include "engine/record/RecordingAdService.hpp"

#include "engine/ads/MainThreadQueue.hpp"

namespace engine {

using Kind = RunRecording::AdReport::Kind;

class RecordingAdService::Video : public RewardedVideo {
public:
    Video(std::string unit_id, std::shared_ptr<MainThreadQueue> queue,
          std::unique_ptr<RewardedVideo> inner, std::shared_ptr<Sink> sink, std::uint32_t number)
        : RewardedVideo(std::move(unit_id), queue), inner_(std::move(inner)) {
        const Reporter out = reporter();
        // Copied into each callback below, so the sink and queue stay alive with them. When
        // drains() gives 7, the report is stored for drain 8.
        auto note = [queue, sink, number](Kind kind, std::string message = {},
                                          AdReward reward = {}) {
            // Heard in this drain, passed on to the game in the next.
            (*sink)({.drain = queue->drains() + 1,
                     .video = number,
                     .kind = kind,
                     .message = std::move(message),
                     .reward = std::move(reward),
                     .adapters = {}});
        };
        inner_->on_loaded([note, out](RewardedVideo&) {
            note(Kind::Loaded);
            out.loaded();
        });
        inner_->on_failed_to_load([note, out](RewardedVideo&, const AdError& error) {
            note(Kind::FailedToLoad, error.message);
            out.failed_to_load(error.message);
        });
        inner_->on_opening([note, out](RewardedVideo&) {
            note(Kind::Opening);
            out.opening();
        });
        inner_->on_failed_to_show([note, out](RewardedVideo&, const AdError& error) {
            note(Kind::FailedToShow, error.message);
            out.failed_to_show(error.message);
        });
        inner_->on_user_earned_reward([note, out](RewardedVideo&, const AdReward& reward) {
            note(Kind::UserEarnedReward, {}, reward);
            out.user_earned_reward(reward);
        });
        inner_->on_closed([note, out](RewardedVideo&) {
            note(Kind::Closed);
            out.closed();
        });
    }

protected:
    // The passed Reporter is unused: results come through the inner video's callbacks, which hold
    // one from the constructor.
    void start_load(const AdRequest& request, Reporter) override { inner_->load(request); }
    void start_show(Reporter) override { inner_->show(); }

private:
    std::unique_ptr<RewardedVideo> inner_;
};

RecordingAdService::RecordingAdService(std::shared_ptr<MainThreadQueue> queue,
                                       std::shared_ptr<AdService> inner, Sink sink)
    : AdService(queue), queue_(std::move(queue)), inner_(std::move(inner)),
      sink_(std::make_shared<Sink>(std::move(sink))) {}

std::unique_ptr<RewardedVideo>
RecordingAdService::create_rewarded_video(const std::string& unit_id) {
    // Numbers start at 0 and follow creation order, matching the index playback gives its videos;
    // skipping or reusing one would send reports to the wrong video.
    return std::make_unique<Video>(unit_id, queue_, inner_->create_rewarded_video(unit_id), sink_,
                                   videos_made_++);
}

void RecordingAdService::start_initialization(Completion complete) {
    // Video number 0 is a filler here: playback handles Initialized before it looks at the number.
    inner_->initialize([queue = queue_, sink = sink_,
                        complete = std::move(complete)](const InitializationStatus& status) {
        (*sink)({.drain = queue->drains() + 1,
                 .video = 0,
                 .kind = Kind::Initialized,
                 .message = {},
                 .reward = {},
                 .adapters = status.adapters});
        complete(status);
    });
}

} // namespace engine
