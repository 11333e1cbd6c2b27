/*
 * Runs the local ad provider through loading, showing, skipping and shutting down, on a clock that
 * the test sets. Moving the clock wakes the provider's worker, which posts its reports to a queue;
 * they reach the journal only when the test drains that queue. The later tests use the provider on
 * its default clock, and without a thread of its own.
 */
#include "engine/ads/LocalAdProvider.hpp"

#include "AdJournal.hpp"
#include "engine/ads/MainThreadQueue.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

using ads_testing::AdJournal;
using engine::AdapterState;
using engine::InitializationStatus;
using engine::LocalAdProvider;
using engine::MainThreadQueue;
using engine::RewardedVideo;
using engine::SponsorCard;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// The provider runs on its own clock here; the test moves it and waits for
// the worker's reports on the queue, never on the wall clock.
class LocalAdsTest : public ::testing::Test {
protected:
    // The times are chosen to stay apart: a load takes 1.5 seconds, a card can be skipped from 2
    // and ends at 5.
    LocalAdsTest() {
        LocalAdProvider::Options options;
        options.load_delay = 1.5;
        options.card_seconds = 5;
        options.skip_after = 2;
        options.sponsor = "Highway Heroes";
        options.clock = [this] { return now.load(); };
        ads = std::make_unique<LocalAdProvider>(queue, options);
        ads->set_presenter([this](const SponsorCard& card) { presented.push_back(card); });
    }

    void advance(double seconds) {
        // A separate read and write, which is enough because only the test thread changes the
        // time.
        now = now + seconds;
        // The worker cannot see the value change by itself, so it has to be told to look at the
        // clock again.
        ads->clock_moved();
    }

    // Waits for the worker to post `count` reports, then hands them over.
    Strings reports(std::size_t count) {
        // The ten seconds are only a limit for a test that fails; the wait ends as soon as the
        // reports are there.
        EXPECT_TRUE(queue->wait_for_pending(count, 10s)) << "waiting for " << count;
        queue->drain();
        return journal.take();
    }

    // Takes the loaded line out of the journal, so the caller's next reports start from showing.
    std::unique_ptr<RewardedVideo> loaded_video() {
        auto video = ads->create_rewarded_video("local-unit");
        journal.watch(*video);
        video->load({});
        advance(1.5);
        EXPECT_EQ(reports(1), Strings{"loaded"});
        return video;
    }

    // Atomic because the provider's worker reads it through the clock while the test moves it. It
    // is declared before the provider and so outlives it.
    std::atomic<double> now = 100.0;
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    std::unique_ptr<LocalAdProvider> ads;
    std::vector<SponsorCard> presented;
    AdJournal journal;
};

TEST_F(LocalAdsTest, InitialisesWithItsOneAdapterReady) {
    InitializationStatus got;
    ads->initialize([&](const InitializationStatus& status) { got = status; });
    EXPECT_TRUE(queue->wait_for_pending(1, 10s));
    queue->drain();
    ASSERT_EQ(got.adapters.size(), 1u);
    EXPECT_EQ(got.adapters.begin()->second, AdapterState::Ready);
}

TEST_F(LocalAdsTest, LoadsAfterItsDelay) {
    auto video = ads->create_rewarded_video("local-unit");
    journal.watch(*video);
    video->load({});
    advance(1.0);
    // One second of the 1.5 has passed, so there is no report to wait for and the queue is simply
    // drained.
    queue->drain();
    EXPECT_FALSE(video->is_loaded());
    // Brings the time to exactly 1.5 seconds after the load, which already counts as due.
    advance(0.5);
    EXPECT_EQ(reports(1), Strings{"loaded"});
    EXPECT_TRUE(video->is_loaded());
    EXPECT_EQ(journal.off_main_thread, 0);
}

TEST_F(LocalAdsTest, ACardWatchedToTheEndEarnsTheReward) {
    auto video = loaded_video();
    video->show();
    // The presenter has been called by the time show() returns, while the opening report still has
    // to come through the queue.
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_TRUE(presented[0].showing);
    EXPECT_EQ(presented[0].title, "Highway Heroes");
    EXPECT_DOUBLE_EQ(presented[0].seconds_left, 5.0);
    EXPECT_FALSE(presented[0].skip_allowed);
    EXPECT_EQ(reports(1), Strings{"opening"});

    advance(1.0);
    EXPECT_DOUBLE_EQ(ads->card().seconds_left, 4.0);
    // One second in, with skipping allowed from 2, the call is refused and the card stays up.
    EXPECT_FALSE(ads->skip()) << "too early to skip";
    advance(1.0);
    EXPECT_TRUE(ads->card().skip_allowed);
    // 1 + 1 + 3 makes the full 5 seconds. The reward has to come before the close.
    advance(3.0);
    EXPECT_EQ(reports(2), (Strings{"reward: coins 500", "closed"}));
    EXPECT_FALSE(ads->card().showing);
    // With no card up there is nothing to skip, so the call returns false.
    EXPECT_FALSE(ads->skip());
}

TEST_F(LocalAdsTest, ASkippedCardClosesWithoutAReward) {
    auto video = loaded_video();
    video->show();
    EXPECT_EQ(reports(1), Strings{"opening"});
    advance(2.0);
    EXPECT_TRUE(ads->skip());
    EXPECT_FALSE(ads->card().showing);
    EXPECT_EQ(reports(1), Strings{"closed"});

    // Past the card's end: if the skipped card still paid out, its reward
    // would be reported before this load.
    advance(10.0);
    video->load({});
    advance(1.5);
    EXPECT_EQ(reports(1), Strings{"loaded"});
}

TEST_F(LocalAdsTest, OneCardAtATime) {
    auto first = loaded_video();
    auto second = loaded_video();
    first->show();
    EXPECT_EQ(reports(1), Strings{"opening"});
    second->show();
    EXPECT_EQ(reports(1), Strings{"failed to show: Another rewarded video is showing."});
    // The refused video never reached the presenter: the one card is the first video's.
    EXPECT_EQ(presented.size(), 1u);
}

TEST_F(LocalAdsTest, ShutsDownCleanlyWithWorkPending) {
    auto showing = loaded_video();
    auto loading = ads->create_rewarded_video("local-unit");
    journal.watch(*loading);
    showing->show();
    EXPECT_EQ(reports(1), Strings{"opening"});
    loading->load({});

    ads.reset(); // joins the worker with a card up and a load in flight
    queue->drain();
    // Neither the card's end nor the pending load is reported once the provider is gone.
    EXPECT_TRUE(journal.take().empty());
    // The video outlives its provider. A load now fails with a message, and that too arrives
    // through the queue.
    loading->load({});
    queue->drain();
    EXPECT_EQ(journal.take(), Strings{"failed to load: The ad service has shut down."});
}

TEST(LocalAdProvider, RunsOnTheSteadyClockByDefault) {
    auto queue = std::make_shared<MainThreadQueue>();
    LocalAdProvider::Options options;
    // No clock is given, so this passes in real time; 10 milliseconds keeps the test quick.
    options.load_delay = 0.01;
    LocalAdProvider ads(queue, options);
    auto video = ads.create_rewarded_video("local-unit");
    AdJournal journal;
    journal.watch(*video);
    video->load({});
    ASSERT_TRUE(queue->wait_for_pending(1, 10s));
    queue->drain();
    EXPECT_EQ(journal.take(), Strings{"loaded"});
}

// Without a thread (a browser's page) nothing happens between frames: each
// report waits for the owner's run_due() once its time has come.
TEST(LocalAdProviderWithoutThread, ReportsOnlyFromRunDueOnceTheirTimeHasCome) {
    auto queue = std::make_shared<MainThreadQueue>();
    double now = 10;
    LocalAdProvider::Options options;
    options.own_thread = false;
    options.load_delay = 1.5;
    options.card_seconds = 5;
    options.clock = [&now] { return now; };
    LocalAdProvider ads(queue, options);
    auto video = ads.create_rewarded_video("local-unit");
    AdJournal journal;
    journal.watch(*video);
    // Plays one frame of the owner: set the time, let the provider do what is due, then drain. In
    // any other order a due report would arrive a frame late.
    const auto frame_at = [&](double seconds) {
        now = seconds;
        ads.run_due();
        queue->drain();
        return journal.take();
    };

    video->load({});
    // The load began at 10 and takes 1.5 seconds, so at 11.4 it is not yet due.
    EXPECT_EQ(frame_at(11.4), Strings{});
    now = 20;
    queue->drain();
    EXPECT_EQ(journal.take(), Strings{}) << "a due load waits for run_due";
    EXPECT_EQ(frame_at(20), Strings{"loaded"});

    video->show();
    EXPECT_EQ(frame_at(20), Strings{"opening"});
    // The card went up at 20 and lasts 5 seconds: 24.9 is too early and 25 is its end.
    EXPECT_EQ(frame_at(24.9), Strings{});
    EXPECT_EQ(frame_at(25), (Strings{"reward: coins 500", "closed"}));
    EXPECT_FALSE(ads.card().showing);
}

} // namespace
