/*
 * Replays recorded ad reports through the queue's feed instead of asking an ad network. The
 * constructor sorts the reports by drain and hooks Core::deliver to the queue; each drain number
 * then releases its reports, either to the stored initialization callback or to the reporter of
 * the video with that number. Videos start nothing when asked to load or show, as their results
 * come from the recording.
 */
#include "engine/record/PlaybackAdService.hpp"

#include "engine/ads/MainThreadQueue.hpp"

#include <algorithm>
#include <optional>

namespace engine {

using Kind = RunRecording::AdReport::Kind;

struct PlaybackAdService::Core {
    std::vector<RunRecording::AdReport> reports; // by drain
    std::size_t next = 0;
    std::vector<std::optional<RewardedVideo::Reporter>> videos;
    Completion initialized;

    // A report is passed at most once, as next only moves forward; those of an earlier drain are
    // skipped unsent. With drains 3, 3, 5, a first call with 4 drops both 3s and leaves 5 waiting.
    void deliver(std::uint64_t drain) {
        while (next < reports.size() && reports[next].drain <= drain) {
            const auto& report = reports[next++];
            if (report.drain == drain) {
                send(report);
            }
        }
    }

    void send(const RunRecording::AdReport& report) {
        if (report.kind == Kind::Initialized) {
            if (initialized) {
                initialized(InitializationStatus{report.adapters});
            }
            return;
        }
        if (report.video >= videos.size() || !videos[report.video]) {
            return;
        }
        const auto& out = *videos[report.video];
        switch (report.kind) {
        case Kind::Loaded:
            out.loaded();
            break;
        case Kind::FailedToLoad:
            out.failed_to_load(report.message);
            break;
        case Kind::Opening:
            out.opening();
            break;
        case Kind::FailedToShow:
            out.failed_to_show(report.message);
            break;
        case Kind::UserEarnedReward:
            out.user_earned_reward(report.reward);
            break;
        case Kind::Closed:
            out.closed();
            break;
        case Kind::Initialized:
            break;
        }
    }
};

class PlaybackAdService::Video : public RewardedVideo {
public:
    Video(std::string unit_id, std::shared_ptr<MainThreadQueue> queue)
        : RewardedVideo(std::move(unit_id), std::move(queue)) {}
    Reporter report_to() const { return reporter(); }

protected:
    void start_load(const AdRequest&, Reporter) override {}
    void start_show(Reporter) override {}
};

PlaybackAdService::PlaybackAdService(std::shared_ptr<MainThreadQueue> queue,
                                     std::vector<RunRecording::AdReport> reports)
    : AdService(queue), queue_(std::move(queue)), core_(std::make_shared<Core>()) {
    // Stable, so reports of the same drain keep their recorded order.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const auto& a, const auto& b) { return a.drain < b.drain; });
    core_->reports = std::move(reports);
    // The weak pointer keeps the queue from holding Core alive; once Core is gone the feed does
    // nothing.
    queue_->set_feed([core = std::weak_ptr<Core>(core_)](std::uint64_t drain) {
        if (auto alive = core.lock()) {
            alive->deliver(drain);
        }
    });
}

PlaybackAdService::~PlaybackAdService() {
    queue_->set_feed({});
}

std::unique_ptr<RewardedVideo>
PlaybackAdService::create_rewarded_video(const std::string& unit_id) {
    auto video = std::make_unique<Video>(unit_id, queue_);
    // The position in this list is the number the recorded reports use, so each video made must
    // add exactly one entry.
    core_->videos.emplace_back(video->report_to());
    return video;
}

void PlaybackAdService::start_initialization(Completion complete) {
    // Kept until the recorded Initialized report comes due; without one the callback never runs.
    core_->initialized = std::move(complete);
}

} // namespace engine
