#pragma once

#include "engine/core/World.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class RewardedVideo;
class AdRequest;
struct AdError;
struct AdReward;
} // namespace engine

namespace game {

// The one component that talks to the rewarded-video service: keeps a video
// requested, shows it when a screen asks and grants the reward that belongs
// to the screen that asked (named in AdFromScene). Lives from the first scene
// on; every notification reaches it on the main thread.
class MyAds_Manager : public engine::Component {
    ENGINE_COMPONENT(MyAds_Manager)
public:
    // It survives scene loads, so only a new world forgets it.
    static engine::ClassHandle<MyAds_Manager> Instance;
    // The free-cash screen's not-available panel: the screen installs this
    // while it is live and clears it when it goes, so an empty hook means no
    // free-cash screen. A scene load drops it with the screen.
    static engine::ClassValue<std::function<void(bool flag)>> FreeCashToggle_ADNotAvailable;

    bool enableTestMode = false;
    std::string rewardedVideoID;
    bool isAdInitialized = false;
    std::string AdFromScene;
    // A video asked for on a menu before one was loaded shows as soon as one
    // is, while the player is still on that screen and not long after.
    static constexpr double longest_wait = 8.0; // real seconds
    bool waiting_for_video() const { return video_awaited(); }

    MyAds_Manager() = default;
    // A copy shares no video with its original.
    MyAds_Manager(const MyAds_Manager& other);

    void on_create() override;
    void on_start() override;

    void ShowRewardBasedVideo();
    bool IsInternetConnection();
    bool CheckInitialization();
    void InitializeAds();
    void IntializationOfMediation();
    void RequestRewardedVideo();
    engine::AdRequest CreateAdRequest();
    void GiveReward();
    void SetFalse() {}

    void HandleRewardedAdLoaded(engine::RewardedVideo& sender);
    void HandleRewardedAdFailedToLoad(engine::RewardedVideo& sender, const engine::AdError& error);
    void HandleRewardedAdOpening(engine::RewardedVideo& sender);
    void HandleRewardedAdFailedToShow(engine::RewardedVideo& sender, const engine::AdError& error);
    void HandleRewardedAdClosed(engine::RewardedVideo& sender);
    void HandleUserEarnedReward(engine::RewardedVideo& sender, const engine::AdReward& reward);

    static void describe(engine::TypeBuilder<MyAds_Manager>& type);

private:
    std::shared_ptr<engine::RewardedVideo> rewardedAd;
    std::string waiting_on_scene_;
    double waiting_until_ = 0;

    void wait_for_video();
    bool video_awaited() const;

    void TellTheOfferNoVideoComes();
};

} // namespace game
