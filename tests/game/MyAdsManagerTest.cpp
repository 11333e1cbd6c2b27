/*
 * Checks the rewarded-video manager against a scripted ad service. The first frame starts the
 * service and asks for a video, but the service's reports wait until they are delivered, so a test
 * runs a frame and delivers once before a request can show anything. A second delivery brings the
 * reward and the closing. The tag set with each request decides whether cash is paid and which
 * panel opens when there is no video.
 */
#include "../engine/services/TempFolder.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/FileStore.hpp"
#include "game/rewards/MyAds_Manager.hpp"
#include "support/GameplayFixture.hpp"

#include <algorithm>
#include <thread>

using testing_support::GameplayFixture;

class Ads : public GameplayFixture {
protected:
    game::MyAds_Manager& ads() { return *game::MyAds_Manager::Instance; }
    engine::ScriptedAdProvider& service() { return platform->ads(); }
    // The tag is written before the call because the manager keeps it and goes by it when the
    // reports arrive later.
    void request(const char* tag) {
        ads().AdFromScene = tag;
        ads().ShowRewardBasedVideo();
    }
    // The text must equal a whole log line; where it stands among the others is not checked.
    static bool logged(const std::string& text) {
        const auto lines = engine::Log::instance().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.text == text; });
    }
    // Counts the calls of the free-cash screen's not-available hook.
    int free_cash_panels = 0;
    // Setting the hook also resets the count, so each case of a loop starts from 0. Only calls
    // with true, which open the panel, are counted.
    void free_cash_screen_up() {
        free_cash_panels = 0;
        game::MyAds_Manager::FreeCashToggle_ADNotAvailable = [this](bool flag) {
            free_cash_panels += flag ? 1 : 0;
        };
    }
};

TEST_F(Ads, EveryCashTagGivesFiveHundredFromAVideoWatchedToTheEnd) {
    // The lower-case "gameplay" is not the "GamePlay" used further down, so the cash does not hang
    // on an exact spelling.
    for (const char* tag :
         {"MainMenu", "FreeCashScene", "Garage", "MapSelection_GetFreeCash", "", "gameplay"}) {
        // Each tag gets a fresh start, so the cash begins at 100 and the counts of shows and units
        // begin at 0 again.
        start({}, [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 100); });
        frames(1);
        deliver_ads();
        ASSERT_TRUE(ads().isAdInitialized);
        request(tag);
        EXPECT_EQ(service().show_calls(), 1) << tag;
        // Counted after the request, so the one extra flush belongs to the reward: 100 + 500 is
        // stored and flushed once.
        const int flushes = store().flush_count();
        deliver_ads();
        EXPECT_EQ(store().get_int("Cash"), 600) << "tag \"" << tag << "\"";
        EXPECT_EQ(store().flush_count(), flushes + 1) << "the cash is on disk at once";
        EXPECT_EQ(ads().AdFromScene, tag) << "the tag stays until the next request";
        // The first unit was made when the service started and the second when the video closed.
        EXPECT_EQ(service().created_units().size(), 2u) << "closing asks for the next video";
    }
}

TEST_F(Ads, AVideosCashIsInTheProgressFileBeforeTheNextFrame) {
    for (const char* tag : {"MainMenu", "GamePlay"}) {
        testing_support::TempFolder folder;
        const auto file = folder / "progress.json";
        start({}, [&](platform::HeadlessPlatform& p) {
            // A store on a real file takes the place of the platform's own. Its 100 is saved
            // beforehand, so 600 on disk can only come from the video.
            auto on_disk = std::make_shared<engine::FileStore>(file);
            on_disk->set_int("Cash", 100);
            ASSERT_TRUE(on_disk->save());
            p.world().set_service<engine::Store>(on_disk);
        });
        frames(1);
        deliver_ads();
        request(tag);
        deliver_ads(); // the frame in which the reward arrives
        // Read as the next start would, after a kill at this point.
        EXPECT_EQ(engine::FileStore(file, {.read_only = true}).get_int("Cash"), 600) << tag;
    }
}

TEST_F(Ads, ReviveAndExtensionTagsPayNoCash) {
    for (const char* tag : {"Revive_WatchVideo", "Get_10Sec"}) {
        start({}, [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 100); });
        frames(1);
        deliver_ads();
        request(tag);
        deliver_ads();
        EXPECT_EQ(store().get_int("Cash"), 100) << tag;
        EXPECT_FALSE(run().IsGameOver) << "no offer was open, so nothing happens to the run";
    }
}

TEST_F(Ads, WithNoVideoLoadedOnlyTheRequestersPanelOpensAndANewVideoIsAsked) {
    struct Case {
        const char* tag;
        int free_cash_panels;
    };
    // With no results panel live, "GamePlay" has only the free-cash panel to open.
    for (const Case c : {Case{"MainMenu", 0}, Case{"Garage", 1},
                         Case{"MapSelection_GetFreeCash", 1}, Case{"FreeCashScene", 1},
                         Case{"Revive_WatchVideo", 1}, Case{"Get_10Sec", 1}, Case{"GamePlay", 1}}) {
        // The script is set before the first frame, so the very first load fails too and the
        // request finds no video.
        start({},
              [](platform::HeadlessPlatform& p) { p.ads().set_script({.load_succeeds = false}); });
        frames(1);
        deliver_ads();
        // Put up after the failed first load, so that only calls made by the request are counted.
        free_cash_screen_up();
        const auto units = service().created_units().size();
        request(c.tag);
        EXPECT_EQ(service().show_calls(), 0) << c.tag;
        EXPECT_EQ(service().created_units().size(), units + 1) << c.tag;
        // "MainMenu" is the one tag here whose request leaves the free-cash hook alone.
        EXPECT_EQ(free_cash_panels, c.free_cash_panels) << c.tag;
    }
}

TEST_F(Ads, NoNetworkDoesNothingAtAll) {
    start();
    frames(1);
    deliver_ads();
    free_cash_screen_up();
    // The network goes only after the video has loaded, so a video is at hand and still must not
    // be shown.
    platform->device().set_reachable(false);
    const auto units = service().created_units().size();
    request("FreeCashScene");
    EXPECT_EQ(service().show_calls(), 0);
    EXPECT_EQ(service().created_units().size(), units);
    EXPECT_EQ(free_cash_panels, 0);
}

TEST_F(Ads, StartedOfflineTheFirstRequestOnlyStartsTheService) {
    start({}, [](platform::HeadlessPlatform& p) { p.device().set_reachable(false); });
    frames(1);
    EXPECT_FALSE(ads().isAdInitialized);
    EXPECT_EQ(service().initialize_calls(), 0);
    platform->device().set_reachable(true);
    free_cash_screen_up();
    // This request starts the service and asks for a video, but the load is not reported before
    // the next delivery, so there is nothing to show yet.
    request("Garage");
    EXPECT_TRUE(ads().isAdInitialized);
    EXPECT_EQ(service().initialize_calls(), 1);
    EXPECT_EQ(service().created_units().size(), 1u);
    EXPECT_EQ(service().show_calls(), 0);
    EXPECT_EQ(free_cash_panels, 0) << "nothing is shown, no panel opens";
    deliver_ads();
    request("Garage");
    EXPECT_EQ(service().show_calls(), 1) << "asked again, the loaded video shows";
}

TEST_F(Ads, ReportsFromAnotherThreadWaitForTheNextFrame) {
    start({}, [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 0); });
    frames(1);
    deliver_ads();
    request("Garage");
    std::thread provider([this] { service().deliver_all(); });
    // Waiting for the thread to end means all reports have been made, so the 0 below shows that
    // they are held back and not merely late.
    provider.join();
    EXPECT_EQ(store().get_int("Cash"), 0) << "not handled on the provider's thread";
    frames(1);
    EXPECT_EQ(store().get_int("Cash"), 500);
}

TEST_F(Ads, LogLinesOfTheServicesReports) {
    start();
    // Adapters and script must be in place before the first frame, in which the service starts.
    service().set_adapters({{{"AdapterA", engine::AdapterState::NotReady},
                             {"AdapterB", engine::AdapterState::Ready}}});
    service().set_script({.load_succeeds = false, .load_error = "No fill."});
    // The log is shared by the whole process, so lines from earlier tests could otherwise satisfy
    // the checks.
    engine::Log::instance().clear();
    frames(1);
    deliver_ads();
    EXPECT_TRUE(logged("Ad partner AdapterA is not ready yet"));
    EXPECT_TRUE(logged("Ad partner AdapterB is ready"));
    EXPECT_TRUE(logged("HandleRewardedAdFailedToLoad event received with message: No fill."));
    // The default script lets loads succeed again. The first request then only fetches a video and
    // the second one shows it.
    service().set_script({});
    request("Garage"); // no video: a new request, which loads
    deliver_ads();
    request("Garage");
    deliver_ads();
    EXPECT_TRUE(logged("HandleRewardedAdLoaded event received"));
    EXPECT_TRUE(logged("HandleRewardedAdOpening event received"));
    EXPECT_TRUE(logged("Rewarded video watched to the end; its reward is given"));
    EXPECT_TRUE(logged("HandleRewardedAdClosed event received"));
}

TEST_F(Ads, AFailedShowGrantsNothingAndAsksForNoNewVideo) {
    start({}, [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 0); });
    frames(1);
    deliver_ads();
    // Changed after the load, so a video is ready and only its showing fails.
    service().set_script({.show_fails = true});
    const auto units = service().created_units().size();
    request("Garage");
    deliver_ads();
    EXPECT_EQ(store().get_int("Cash"), 0);
    // Unlike a video that closes, a failed show does not ask for the next one, so the count stays
    // the same.
    EXPECT_EQ(service().created_units().size(), units);
}

TEST_F(Ads, ARestartKeepsTheFirstManagerAndItsVideo) {
    start();
    frames(1);
    deliver_ads();
    engine::Handle<game::MyAds_Manager> first = game::MyAds_Manager::Instance;
    // The tag serves as a mark: finding it after the restart shows that the manager kept its
    // state.
    first->AdFromScene = "Garage";
    run().RestartGame();
    // These frames let the new scene come up with its own copy of the manager, which must be gone
    // when the managers are counted.
    frames(3);
    EXPECT_EQ(game::MyAds_Manager::Instance.get(), first.get());
    EXPECT_EQ(platform->world().find_components<game::MyAds_Manager>().size(), 1u);
    EXPECT_EQ(service().initialize_calls(), 1) << "the copy of the new scene starts nothing";
    EXPECT_EQ(service().created_units().size(), 1u);
    EXPECT_EQ(first->AdFromScene, "Garage");
    EXPECT_TRUE(platform->device().screen_kept_awake());
    request("Garage");
    EXPECT_EQ(service().show_calls(), 1) << "its loaded video is still there";
}

TEST_F(Ads, TestModeUsesThePublishedTestUnit) {
    start({}, [](platform::HeadlessPlatform& p) { p.settings().rewarded_test_mode = true; });
    frames(1);
    deliver_ads();
    request("Garage");
    deliver_ads();
    const auto units = service().created_units();
    // One unit comes from the start and one from the closing, so both ways of asking for a video
    // are covered.
    ASSERT_EQ(units.size(), 2u);
    for (const auto& unit : units) {
        EXPECT_EQ(unit, "scripted-rewarded-test-unit");
    }
}
