#include "engine/ads/RewardedVideo.hpp"

#include "engine/ads/MainThreadQueue.hpp"

#include <vector>

namespace engine {

// Shared by the video and every reporter. All but the queue is touched only
// on the main thread: by the video's own calls and by drained notifications.
struct RewardedVideo::State {
    // Weak: the queue's waiting closures hold this state, and a strong link
    // back would keep both alive when the queue is never drained again.
    std::weak_ptr<MainThreadQueue> queue;
    RewardedVideo* video = nullptr; // null once the video is destroyed
    bool loaded = false;
    std::vector<Handler> on_loaded;
    std::vector<ErrorHandler> on_failed_to_load;
    std::vector<Handler> on_opening;
    std::vector<ErrorHandler> on_failed_to_show;
    std::vector<RewardHandler> on_user_earned_reward;
    std::vector<Handler> on_closed;
};

struct RewardedVideo::Reporter::Notification {
    enum class Kind { Loaded, FailedToLoad, Opening, FailedToShow, UserEarnedReward, Closed };
    Kind kind;
    AdError error;
    AdReward reward;
};

namespace {

// Takes the handlers by value: one may subscribe more or destroy the video,
// and the state outlives both.
template <class State, class H, class... A>
void notify(const State& state, std::vector<H> handlers, const A&... args) {
    for (auto& handler : handlers) {
        if (!state.video) {
            return;
        }
        handler(*state.video, args...);
    }
}

} // namespace

RewardedVideo::Reporter::Reporter(std::shared_ptr<State> state) : state_(std::move(state)) {}

void RewardedVideo::Reporter::post(Notification notification) const {
    auto queue = state_->queue.lock();
    if (!queue) {
        return; // the platform is gone; nobody is left to tell
    }
    queue->post([state = state_, notification = std::move(notification)] {
        if (!state->video) {
            return;
        }
        using Kind = Notification::Kind;
        switch (notification.kind) {
        case Kind::Loaded:
            state->loaded = true;
            notify(*state, state->on_loaded);
            break;
        case Kind::FailedToLoad:
            state->loaded = false;
            notify(*state, state->on_failed_to_load, notification.error);
            break;
        case Kind::Opening:
            notify(*state, state->on_opening);
            break;
        case Kind::FailedToShow:
            notify(*state, state->on_failed_to_show, notification.error);
            break;
        case Kind::UserEarnedReward:
            notify(*state, state->on_user_earned_reward, notification.reward);
            break;
        case Kind::Closed:
            notify(*state, state->on_closed);
            break;
        }
    });
}

void RewardedVideo::Reporter::loaded() const {
    post({Notification::Kind::Loaded, {}, {}});
}

void RewardedVideo::Reporter::failed_to_load(std::string message) const {
    post({Notification::Kind::FailedToLoad, {std::move(message)}, {}});
}

void RewardedVideo::Reporter::opening() const {
    post({Notification::Kind::Opening, {}, {}});
}

void RewardedVideo::Reporter::failed_to_show(std::string message) const {
    post({Notification::Kind::FailedToShow, {std::move(message)}, {}});
}

void RewardedVideo::Reporter::user_earned_reward(AdReward reward) const {
    post({Notification::Kind::UserEarnedReward, {}, std::move(reward)});
}

void RewardedVideo::Reporter::closed() const {
    post({Notification::Kind::Closed, {}, {}});
}

RewardedVideo::RewardedVideo(std::string unit_id, std::shared_ptr<MainThreadQueue> queue)
    : unit_id_(std::move(unit_id)), state_(std::make_shared<State>()) {
    state_->queue = queue;
    state_->video = this;
}

RewardedVideo::~RewardedVideo() {
    state_->video = nullptr;
}

void RewardedVideo::on_loaded(Handler handler) {
    state_->on_loaded.push_back(std::move(handler));
}

void RewardedVideo::on_failed_to_load(ErrorHandler handler) {
    state_->on_failed_to_load.push_back(std::move(handler));
}

void RewardedVideo::on_opening(Handler handler) {
    state_->on_opening.push_back(std::move(handler));
}

void RewardedVideo::on_failed_to_show(ErrorHandler handler) {
    state_->on_failed_to_show.push_back(std::move(handler));
}

void RewardedVideo::on_user_earned_reward(RewardHandler handler) {
    state_->on_user_earned_reward.push_back(std::move(handler));
}

void RewardedVideo::on_closed(Handler handler) {
    state_->on_closed.push_back(std::move(handler));
}

void RewardedVideo::load(const AdRequest& request) {
    state_->loaded = false;
    start_load(request, reporter());
}

bool RewardedVideo::is_loaded() const {
    return state_->loaded;
}

void RewardedVideo::show() {
    if (!state_->loaded) {
        reporter().failed_to_show("The rewarded video is not loaded.");
        return;
    }
    // A video shows once; the game requests a new one afterwards.
    state_->loaded = false;
    start_show(reporter());
}

RewardedVideo::Reporter RewardedVideo::reporter() const {
    return Reporter(state_);
}

} // namespace engine
