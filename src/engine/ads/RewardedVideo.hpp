#pragma once

#include "engine/ads/AdError.hpp"
#include "engine/ads/AdRequest.hpp"
#include "engine/ads/AdReward.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class MainThreadQueue;

// One rewarded video for an ad unit: load it, ask whether it is loaded, show
// it, and hear of it through six notifications.
//
// Providers report from whatever thread they like; every notification is
// handed to the MainThreadQueue and reaches the handlers on the main thread,
// in the order reported. Once the video object is destroyed, reports still in
// flight are dropped: a released video makes no further calls. A handler may
// destroy its own sender (the game replaces the video when one closes); the
// handlers after it are then skipped.
class RewardedVideo {
    struct State;

public:
    using Handler = std::function<void(RewardedVideo& sender)>;
    using ErrorHandler = std::function<void(RewardedVideo& sender, const AdError& error)>;
    using RewardHandler = std::function<void(RewardedVideo& sender, const AdReward& reward)>;

    // What a provider reports through. Cheap to copy, safe on any thread, and
    // safe to keep after the video is gone.
    class Reporter {
    public:
        void loaded() const;
        void failed_to_load(std::string message) const;
        void opening() const;
        void failed_to_show(std::string message) const;
        void user_earned_reward(AdReward reward) const;
        void closed() const;

    private:
        friend class RewardedVideo;
        struct Notification;
        explicit Reporter(std::shared_ptr<State> state);
        void post(Notification notification) const;

        std::shared_ptr<State> state_;
    };

    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;
    virtual ~RewardedVideo();

    const std::string& unit_id() const { return unit_id_; }

    // Subscriptions; handlers run in the order subscribed.
    void on_loaded(Handler handler);
    void on_failed_to_load(ErrorHandler handler);
    void on_opening(Handler handler);
    void on_failed_to_show(ErrorHandler handler);
    void on_user_earned_reward(RewardHandler handler);
    void on_closed(Handler handler);

    // Starts a fresh load, even when one is loaded or loading.
    void load(const AdRequest& request);
    // True from the loaded notification until the video is shown or reloaded.
    bool is_loaded() const;
    // A video that is not loaded reports failed to show instead.
    void show();

protected:
    RewardedVideo(std::string unit_id, std::shared_ptr<MainThreadQueue> queue);

    Reporter reporter() const;
    // Main thread. The provider reports the outcome later through the reporter.
    virtual void start_load(const AdRequest& request, Reporter reporter) = 0;
    virtual void start_show(Reporter reporter) = 0;

private:
    std::string unit_id_;
    std::shared_ptr<State> state_;
};

} // namespace engine
