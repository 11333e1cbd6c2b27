#pragma once

#include "engine/ads/AdService.hpp"
#include "engine/ads/SponsorCard.hpp"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace engine {

// The desktop's ad service: no network, no real videos. A load succeeds after
// a short delay; showing puts up a sponsor card for a few seconds, which the
// player may skip once skipping is allowed. Watching to the end earns the
// reward, skipping does not. All timing and every report come from a worker
// thread of the provider's own, the way a real ad service behaves; the
// reports reach the game through the main-thread queue.
class LocalAdProvider : public AdService {
public:
    struct Options {
        double load_delay = 1.5;
        double card_seconds = 5.0;
        double skip_after = 2.0;
        std::string sponsor = "Sponsored game";
        AdReward reward{"coins", 500};
        // Monotonic seconds, read from both threads; the steady clock when
        // empty. A test that moves its own clock calls clock_moved().
        std::function<double()> clock;
        // False where there are no threads (a browser's page): the owner then
        // calls run_due() every frame, and the reports come from there.
        bool own_thread = true;
    };
    // Asked, on the main thread, to put the card on screen; the front end then
    // reads card() each frame until it is no longer showing.
    using Presenter = std::function<void(const SponsorCard& card)>;

    explicit LocalAdProvider(std::shared_ptr<MainThreadQueue> queue);
    LocalAdProvider(std::shared_ptr<MainThreadQueue> queue, Options options);
    // Stops and joins the worker; reports not yet made are dropped.
    ~LocalAdProvider() override;

    void set_presenter(Presenter presenter);
    // Any thread.
    SponsorCard card() const;
    // Closes the card without a reward; false when no card shows or skipping
    // is not allowed yet.
    bool skip();
    // Wakes the worker to look at the clock again.
    void clock_moved();
    // Without a thread of its own: runs what is due by now. Does nothing when
    // the provider has its thread.
    void run_due();

    std::unique_ptr<RewardedVideo> create_rewarded_video(const std::string& unit_id) override;
    std::string rewarded_test_unit_id() const override { return "local-rewarded-test-unit"; }

protected:
    void start_initialization(Completion complete) override;

private:
    class Video;
    struct Core;

    std::shared_ptr<Core> core_;
    std::thread worker_;
};

} // namespace engine
