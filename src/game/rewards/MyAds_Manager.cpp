/*
 * Keeps one rewarded video requested and turns a watched one into its reward. The first instance
 * survives scene loads, settles its unit id on start and, if there is a connection, initializes
 * the ad service and requests a video. A screen sets AdFromScene and then calls
 * ShowRewardBasedVideo, which shows the loaded video or tells the asker that none is coming. The
 * service's notifications come back through the Handle methods, where AdFromScene is read again to
 * choose the reward. A request from the main menu can also wait a few seconds for a video still
 * loading.
 */
#include "game/rewards/MyAds_Manager.hpp"

#include "engine/ads/AdService.hpp"
#include "engine/ads/RewardedVideo.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Device.hpp"
#include "engine/services/Settings.hpp"
#include "engine/services/Store.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/RankPromotion.hpp"
#include "game/core/Services.hpp"

namespace game {

engine::ClassHandle<MyAds_Manager> MyAds_Manager::Instance{engine::ResetAt::world_made};
engine::ClassValue<std::function<void(bool)>> MyAds_Manager::FreeCashToggle_ADNotAvailable{
    engine::ResetAt::scene_load};

// Neither the video nor a pending wait is copied. A copy of an initialized manager therefore has
// the flag set but no video, and its first ShowRewardBasedVideo requests one.
MyAds_Manager::MyAds_Manager(const MyAds_Manager& other)
    : engine::Component(other), enableTestMode(other.enableTestMode),
      rewardedVideoID(other.rewardedVideoID), isAdInitialized(other.isAdInitialized),
      AdFromScene(other.AdFromScene) {}

void MyAds_Manager::on_create() {
    if (auto* device = world().service<engine::Device>()) {
        device->keep_screen_awake(true);
    }
    // The first manager wins. A later one, such as the one in a scene that is loaded again,
    // removes its whole object and leaves Instance untouched.
    if (Instance) {
        world().destroy(game_object());
        return;
    }
    Instance = engine::handle_of(*this);
    world().keep_alive(game_object());
}

void MyAds_Manager::on_start() {
    // A duplicate is only destroyed at the end of the frame; it must not start the service.
    if (Instance.get() != this) {
        return;
    }
    // An id set on the component goes before the one from the settings, while test mode is on if
    // either source asks for it.
    if (const auto* settings = world().service<engine::Settings>()) {
        if (rewardedVideoID.empty()) {
            rewardedVideoID = settings->rewarded_unit_id;
        }
        enableTestMode = enableTestMode || settings->rewarded_test_mode;
    }
    // Comes after the settings, so in test mode the service's test id replaces whichever id was
    // chosen above.
    if (enableTestMode) {
        if (auto* ads = world().service<engine::AdService>()) {
            rewardedVideoID = ads->rewarded_test_unit_id();
        }
    }
    // Started offline, the manager stays uninitialized; the first request made with a connection
    // catches up through CheckInitialization.
    if (IsInternetConnection()) {
        InitializeAds();
    } else {
        isAdInitialized = false;
    }
}

// A world without a device service counts as offline.
bool MyAds_Manager::IsInternetConnection() {
    auto* device = world().service<engine::Device>();
    return device && device->network_reachable();
}

// Returns false even when it has just initialized the service, because the video has only been
// requested at that point. The caller treats that as no video yet, and the next call returns true.
bool MyAds_Manager::CheckInitialization() {
    if (isAdInitialized) {
        return true;
    }
    isAdInitialized = false;
    InitializeAds();
    return false;
}

void MyAds_Manager::InitializeAds() {
    // Set before the attempt, so the flag says that initialization was tried, not that it
    // succeeded. After a failure, later calls go straight on to requesting a video.
    isAdInitialized = true;
    try {
        IntializationOfMediation();
        RequestRewardedVideo();
    } catch (const std::exception&) {
        // A failing ad service must never take the game down with it.
    }
}

void MyAds_Manager::IntializationOfMediation() {
    auto* ads = world().service<engine::AdService>();
    if (!ads) {
        return;
    }
    // The callback only logs the state of the partners; the first video is requested without
    // waiting for it.
    ads->initialize([](const engine::InitializationStatus& status) {
        for (const auto& [adapter, state] : status.adapters) {
            engine::log_info("Ad partner {} is {}", adapter,
                             state == engine::AdapterState::Ready ? "ready" : "not ready yet");
        }
    });
}

void MyAds_Manager::RequestRewardedVideo() {
    auto* ads = world().service<engine::AdService>();
    if (!ads) {
        return;
    }
    // Each request makes a new video object and gives up this manager's hold on the previous one.
    rewardedAd = ads->create_rewarded_video(rewardedVideoID);
    auto self = engine::handle_of(*this);
    // Wraps a member function so that it is reached through a handle instead of a bare this: a
    // notification that arrives after the manager is gone is dropped. The generic arguments let
    // one wrapper serve handlers with and without an error or a reward.
    auto forward = [self](auto method) {
        return [self, method](engine::RewardedVideo& sender, const auto&... args) {
            if (auto* manager = self.get()) {
                (manager->*method)(sender, args...);
            }
        };
    };
    // The handlers are attached before load is called, so an early answer is not missed.
    rewardedAd->on_loaded(forward(&MyAds_Manager::HandleRewardedAdLoaded));
    rewardedAd->on_failed_to_load(forward(&MyAds_Manager::HandleRewardedAdFailedToLoad));
    rewardedAd->on_opening(forward(&MyAds_Manager::HandleRewardedAdOpening));
    rewardedAd->on_failed_to_show(forward(&MyAds_Manager::HandleRewardedAdFailedToShow));
    rewardedAd->on_user_earned_reward(forward(&MyAds_Manager::HandleUserEarnedReward));
    rewardedAd->on_closed(forward(&MyAds_Manager::HandleRewardedAdClosed));
    rewardedAd->load(CreateAdRequest());
}

engine::AdRequest MyAds_Manager::CreateAdRequest() {
    auto* ads = world().service<engine::AdService>();
    return ads ? ads->build_request() : engine::AdRequest{};
}

namespace {

// The run's revive and extension offers hold the game stopped while a video
// is awaited, so they must hear of every video that will not come.
bool for_the_runs_offer(const std::string& tag) {
    return tag == "Revive_WatchVideo" || tag == "Get_10Sec";
}

} // namespace

void MyAds_Manager::TellTheOfferNoVideoComes() {
    if (!for_the_runs_offer(AdFromScene)) {
        return;
    }
    if (auto* run = GameManager::GM.get()) {
        run->VideoNotAvailable();
    }
}

// AdFromScene must be set before this call and stay unchanged until the reward is given, since the
// handlers read it again. Without a connection nothing is requested; on the other paths that end
// without a video, a new one is asked for.
void MyAds_Manager::ShowRewardBasedVideo() {
    if (!IsInternetConnection()) {
        TellTheOfferNoVideoComes();
        return;
    }
    if (!CheckInitialization()) {
        TellTheOfferNoVideoComes();
        // The initialization just done has requested a video, so the menu can wait for that one.
        if (AdFromScene == "MainMenu") {
            wait_for_video();
        }
        return;
    }
    if (rewardedAd && rewardedAd->is_loaded()) {
        rewardedAd->show();
        return;
    }
    // From here on the service is initialized but no loaded video is at hand. Whoever asked is
    // told first, and then a new video is requested for the next try.
    TellTheOfferNoVideoComes();
    if (AdFromScene == "GamePlay") {
        if (auto* results = RankPromotion::RP.get()) {
            results->Toggle_ADNotAvailable(true);
        }
    }
    // The hook is empty unless a free-cash screen has installed it, so it is tested before being
    // called.
    const auto& not_available = FreeCashToggle_ADNotAvailable.value();
    if (AdFromScene != "MainMenu" && not_available) {
        not_available(true);
    }
    RequestRewardedVideo();
    if (AdFromScene == "MainMenu") {
        // The menu has no word for "not yet": its video comes once loaded.
        wait_for_video();
    }
}

// Remembers the scene and a deadline in real time, which goes on while the game's time is stopped.
// Asked at 20.0 seconds, a video may still show at 28.0 but not after; asking again starts the
// wait anew.
void MyAds_Manager::wait_for_video() {
    waiting_on_scene_ = world().active_scene();
    waiting_until_ = world().time().realtime_since_startup + longest_wait;
}

// An empty scene name means that nothing is awaited, which is how the load handlers cancel a wait.
bool MyAds_Manager::video_awaited() const {
    return !waiting_on_scene_.empty() && waiting_on_scene_ == world().active_scene() &&
           world().time().realtime_since_startup <= waiting_until_;
}

// The tag alone decides the reward. The two offers of the run get their own effect and no cash;
// any other tag, the menu's and the free-cash screen's included, pays 500, so a balance of 1200
// becomes 1700.
void MyAds_Manager::GiveReward() {
    // Cash a player watched a video for is written at once: a crash or a kill
    // before the game's own flush must not take it back.
    auto add_500_cash = [this] {
        auto& store = progress(*this);
        ProgressKeys::add_cash(store, 500);
        store.flush();
    };
    if (AdFromScene == "GamePlay") {
        add_500_cash();
        if (auto* results = RankPromotion::RP.get()) {
            results->Add500Cash();
        }
        return;
    }
    if (AdFromScene == "Revive_WatchVideo") {
        if (auto* run = GameManager::GM.get()) {
            run->Revive();
        }
        return;
    }
    if (AdFromScene == "Get_10Sec") {
        if (auto* run = GameManager::GM.get()) {
            run->Reward_10_sec();
        }
        return;
    }
    add_500_cash();
}

void MyAds_Manager::HandleRewardedAdLoaded(engine::RewardedVideo& sender) {
    engine::log_info("HandleRewardedAdLoaded event received");
    // Read before the wait is cleared, as clearing makes the answer false. Clearing comes before
    // showing, so one wait shows at most one video.
    const bool awaited = video_awaited();
    waiting_on_scene_.clear();
    // A video replaced by a later request can still report that it has loaded; only the one
    // currently held is shown.
    if (awaited && rewardedAd.get() == &sender) {
        sender.show();
    }
}

// A failed load ends the wait and starts no new request here, so a service that keeps failing is
// not asked in a loop. The next ShowRewardBasedVideo tries again.
void MyAds_Manager::HandleRewardedAdFailedToLoad(engine::RewardedVideo&,
                                                 const engine::AdError& error) {
    waiting_on_scene_.clear();
    engine::log_info("HandleRewardedAdFailedToLoad event received with message: {}", error.message);
}

void MyAds_Manager::HandleRewardedAdOpening(engine::RewardedVideo&) {
    engine::log_info("HandleRewardedAdOpening event received");
}

// Only the run's two offers are told, since they hold the game stopped; for other tags the failure
// is just logged.
void MyAds_Manager::HandleRewardedAdFailedToShow(engine::RewardedVideo&,
                                                 const engine::AdError& error) {
    TellTheOfferNoVideoComes();
    engine::log_info("HandleRewardedAdFailedToShow event received with message: {}", error.message);
}

// Closing says nothing about whether a reward was earned; that has its own handler. The run is
// told that the video is over, and the next one is requested so that it can load before someone
// asks.
void MyAds_Manager::HandleRewardedAdClosed(engine::RewardedVideo&) {
    if (for_the_runs_offer(AdFromScene)) {
        if (auto* run = GameManager::GM.get()) {
            run->VideoClosed();
        }
    }
    RequestRewardedVideo();
    engine::log_info("HandleRewardedAdClosed event received");
}

// The amount reported by the service is ignored: GiveReward sets the reward by the tag.
void MyAds_Manager::HandleUserEarnedReward(engine::RewardedVideo&, const engine::AdReward&) {
    GiveReward();
    engine::log_info("Rewarded video watched to the end; its reward is given");
}

// video_loaded is worked out on each read and is false while no video is held.
void MyAds_Manager::describe(engine::TypeBuilder<MyAds_Manager>& type) {
    type.method("ShowRewardBasedVideo", &MyAds_Manager::ShowRewardBasedVideo)
        .method("GiveReward", &MyAds_Manager::GiveReward)
        .method("SetFalse", &MyAds_Manager::SetFalse)
        .field("enableTestMode", &MyAds_Manager::enableTestMode)
        .field("rewardedVideoID", &MyAds_Manager::rewardedVideoID)
        .field("isAdInitialized", &MyAds_Manager::isAdInitialized)
        .field("AdFromScene", &MyAds_Manager::AdFromScene)
        .property("video_loaded", [](const MyAds_Manager& self) {
            return self.rewardedAd && self.rewardedAd->is_loaded();
        });
}

} // namespace game
