/*
 * Drives rewarded videos through a provider whose outcomes are set by a script. A report passes
 * two gates: the test delivers it, from whichever thread it likes, which puts it on the queue, and
 * a drain or a world's frame then runs it. Checking between the two gates shows that game state
 * changes only at the second. The last tests cover handlers and videos that change or go away
 * along the way.
 */
#include "engine/ads/ScriptedAdProvider.hpp"

#include "AdJournal.hpp"
#include "engine/ads/MainThreadQueue.hpp"
#include "engine/core/World.hpp"

#include <gtest/gtest.h>
#include <thread>

using ads_testing::AdJournal;
using engine::AdapterState;
using engine::AdService;
using engine::InitializationStatus;
using engine::MainThreadQueue;
using engine::RewardedVideo;
using engine::ScriptedAdProvider;
using Strings = std::vector<std::string>;

namespace {

class ScriptedAdsTest : public ::testing::Test {
protected:
    // Runs a load to its end, both gates included, then throws away the journal's loaded line so
    // that callers see only what follows. It relies on a script whose loads succeed.
    std::unique_ptr<RewardedVideo> loaded_video() {
        auto video = ads.create_rewarded_video("unit-1");
        journal.watch(*video);
        video->load(ads.build_request());
        ads.deliver_all();
        queue->drain();
        journal.take();
        return video;
    }

    // Stands before the provider, which is built from it.
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    ScriptedAdProvider ads{queue};
    AdJournal journal;
};

TEST_F(ScriptedAdsTest, InitialisationReportsEachAdapterOnceOnTheMainThread) {
    InitializationStatus adapters;
    adapters.adapters["Mediation.B"] = AdapterState::NotReady;
    adapters.adapters["Mediation.A"] = AdapterState::Ready;
    ads.set_adapters(adapters);
    int reports = 0;
    InitializationStatus got;
    ads.initialize([&](const InitializationStatus& status) {
        ++reports;
        got = status;
    });
    EXPECT_EQ(ads.initialize_calls(), 1);
    EXPECT_EQ(ads.undelivered(), Strings{"initialized"});

    // The report has not been delivered yet, so this drain finds nothing to run.
    queue->drain();
    EXPECT_EQ(reports, 0) << "not initialised until the service says so";
    std::thread([&] { ads.deliver_next(); }).join();
    EXPECT_EQ(reports, 0) << "the report waits for the main thread";
    queue->drain();
    // A second drain, to show that the report is not repeated.
    queue->drain();
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(got.adapters.size(), 2u);
    // B was put in first, but the adapters are kept in order of their names, so A comes out first.
    EXPECT_EQ(got.adapters.begin()->first, "Mediation.A");
    EXPECT_EQ(got.adapters.at("Mediation.B"), AdapterState::NotReady);
}

TEST(AdService, ACompletionReportedTwiceReachesTheGameOnce) {
    struct Eager : AdService {
        using AdService::AdService;
        void start_initialization(Completion complete) override {
            // Completes twice, once before the start call has returned and once from another
            // thread. The base class has to let only one through.
            complete({});
            std::thread([complete] { complete({}); }).join();
        }
        std::unique_ptr<RewardedVideo> create_rewarded_video(const std::string&) override {
            return nullptr;
        }
        std::string rewarded_test_unit_id() const override { return "test"; }
    };
    auto queue = std::make_shared<MainThreadQueue>();
    Eager ads(queue);
    int reports = 0;
    ads.initialize([&](const InitializationStatus&) { ++reports; });
    queue->drain();
    EXPECT_EQ(reports, 1);
}

TEST_F(ScriptedAdsTest, ALoadReportsLoadedOrItsFailureAtTheNextDrain) {
    struct Case {
        bool succeeds;
        Strings reports;
        bool loaded;
    };
    const Case cases[] = {
        {true, {"loaded"}, true},
        {false, {"failed to load: No fill."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.succeeds);
        ScriptedAdProvider::Script script;
        script.load_succeeds = c.succeeds;
        ads.set_script(script);
        auto video = ads.create_rewarded_video("unit-7");
        journal.watch(*video);
        video->load(ads.build_request());

        // One report waits in either case: a load that is going to fail is held back just like one
        // that succeeds.
        EXPECT_EQ(ads.undelivered().size(), 1u);
        ads.deliver_next();
        EXPECT_FALSE(video->is_loaded()) << "state changes only at the drain";
        EXPECT_TRUE(journal.lines.empty());
        queue->drain();
        EXPECT_EQ(journal.take(), c.reports);
        EXPECT_EQ(video->is_loaded(), c.loaded);
        EXPECT_EQ(video->unit_id(), "unit-7");
    }
    // The provider is shared by both cases, so its records hold one entry from each.
    ASSERT_EQ(ads.load_requests().size(), 2u);
    EXPECT_TRUE(ads.load_requests().front().is_plain());
    EXPECT_EQ(ads.created_units(), (Strings{"unit-7", "unit-7"}));
}

TEST_F(ScriptedAdsTest, WatchingEarnsTheRewardAndSkippingDoesNot) {
    struct Case {
        bool earned;
        Strings reports;
    };
    const Case cases[] = {
        {true, {"opening", "reward: coins 10", "closed"}},
        {false, {"opening", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.earned);
        ScriptedAdProvider::Script script;
        script.reward_earned = c.earned;
        ads.set_script(script);
        auto video = loaded_video();
        video->show();
        // The video stops counting as loaded at the show itself, before any report of it has been
        // delivered.
        EXPECT_FALSE(video->is_loaded()) << "a video shows once";
        ads.deliver_all();
        queue->drain();
        EXPECT_EQ(journal.take(), c.reports);
    }
    EXPECT_EQ(ads.show_calls(), 2);
}

TEST_F(ScriptedAdsTest, ShowingFailsWhenNothingIsLoadedOrTheProviderSaysSo) {
    auto unloaded = ads.create_rewarded_video("unit-1");
    journal.watch(*unloaded);
    unloaded->show();
    // Nothing was delivered first: this failure goes straight to the queue, and the provider does
    // not count it as a show.
    queue->drain();
    EXPECT_EQ(journal.take(), Strings{"failed to show: The rewarded video is not loaded."});
    EXPECT_EQ(ads.show_calls(), 0);

    ScriptedAdProvider::Script script;
    script.show_fails = true;
    ads.set_script(script);
    // The script fails only the show, so the video still loads normally.
    auto video = loaded_video();
    video->show();
    ads.deliver_all();
    queue->drain();
    EXPECT_EQ(journal.take(), Strings{"failed to show: The ad could not be shown."});
}

TEST_F(ScriptedAdsTest, ReportsFromAnotherThreadReachGameStateOnlyThroughTheFrame) {
    struct Manager : engine::Component {
        ENGINE_COMPONENT(Manager)
        std::shared_ptr<RewardedVideo> video;
        int cash = 0;
        int requests = 0;
        std::vector<std::string> order;
        void request(AdService& ads) {
            ++requests;
            video = ads.create_rewarded_video("unit-1");
            video->on_loaded([this](RewardedVideo&) { order.push_back("loaded"); });
            video->on_opening([this](RewardedVideo&) { order.push_back("opening"); });
            video->on_user_earned_reward([this](RewardedVideo&, const engine::AdReward&) {
                order.push_back("reward");
                cash += 500;
            });
            // The game replaces the video from inside its closed handler.
            video->on_closed([this, &ads](RewardedVideo&) {
                // Noted before the new request, which replaces the video while its own closed
                // handler is still running.
                order.push_back("closed");
                request(ads);
            });
            // Subscribed after the handler that replaces the video. By its turn the old video has
            // been let go, so it must not run.
            video->on_closed([this](RewardedVideo&) { order.push_back("late closed handler"); });
            video->load(ads.build_request());
        }
    };
    engine::World world;
    // From here on the frame does the draining, so each world step hands over the reports
    // delivered before it.
    world.add_system(queue);
    auto& manager = world.create_object("ads").add_component<Manager>();
    manager.request(ads);
    // Delivered from another thread and joined, so the report is surely queued when the order is
    // checked.
    std::thread([&] { ads.deliver_next(); }).join();
    EXPECT_TRUE(manager.order.empty());
    world.step(1.0 / 60.0);
    ASSERT_TRUE(manager.video->is_loaded());

    manager.video->show();
    std::thread([&] { ads.deliver_all(); }).join();
    EXPECT_EQ(manager.cash, 0) << "no report touches game state before the drain";
    world.step(1.0 / 60.0);
    // A further frame with nothing new delivered, in which a repeated report would show up.
    world.step(1.0 / 60.0);
    EXPECT_EQ(manager.order, (Strings{"loaded", "opening", "reward", "closed"}))
        << "once each, in order; the replaced video's later handler is skipped";
    EXPECT_EQ(manager.cash, 500);
    // The test's own request and the one made from the closed handler. The second video's load is
    // never delivered, so the order holds a single loaded line.
    EXPECT_EQ(manager.requests, 2);
    EXPECT_EQ(ads.undelivered(), Strings{"loaded"}) << "the replacement is loading";
}

TEST_F(ScriptedAdsTest, AReleasedVideoMakesNoFurtherCalls) {
    auto video = ads.create_rewarded_video("unit-1");
    bool called = false;
    video->on_loaded([&](RewardedVideo&) { called = true; });
    video->on_failed_to_load([&](RewardedVideo&, const engine::AdError&) { called = true; });
    video->load(ads.build_request());

    ads.deliver_next(); // reported while alive, drained after release
    video->load(ads.build_request());
    // At this point one report is in the queue and one is still with the provider, so both ways of
    // arriving late are covered.
    video.reset();
    ads.deliver_all(); // reported after release
    // Both tasks still run and are counted, but they find the video gone and call no handler.
    EXPECT_EQ(queue->drain(), 2u);
    EXPECT_FALSE(called);
}

TEST_F(ScriptedAdsTest, HandlersRunInSubscriptionOrder) {
    auto video = ads.create_rewarded_video("unit-1");
    Strings order;
    video->on_loaded([&](RewardedVideo&) { order.push_back("first"); });
    video->on_loaded([&](RewardedVideo& sender) {
        order.push_back("second");
        // A handler added while a report is being handed out has to wait for a later one, so it is
        // missing from the order below.
        sender.on_loaded([&](RewardedVideo&) { order.push_back("added during delivery"); });
    });
    video->load(ads.build_request());
    ads.deliver_all();
    queue->drain();
    EXPECT_EQ(order, (Strings{"first", "second"}));
}

TEST(ScriptedAdProvider, AVideoThatOutlivesItsServiceFailsToLoad) {
    auto queue = std::make_shared<MainThreadQueue>();
    auto ads = std::make_unique<ScriptedAdProvider>(queue);
    auto video = ads->create_rewarded_video("unit-1");
    AdJournal journal;
    journal.watch(*video);
    // The service goes first and the video stays behind. The queue is shared, so the video's
    // failure can still be posted and drained.
    ads.reset();
    video->load({});
    queue->drain();
    EXPECT_EQ(journal.take(), Strings{"failed to load: The ad service has shut down."});
}

} // namespace
