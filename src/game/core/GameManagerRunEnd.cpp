// The end of a run: the game-over wait, the revive and ten-second offers,
// pause, restart, exit, the next mission and checkpoints.
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/NumberFormat.hpp"
#include "engine/services/Store.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/rewards/MyAds_Manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

using engine::NumberFormat;

namespace {

void set_panel(const engine::Handle<engine::PanelAnimator>& animator, const char* parameter,
               bool value) {
    if (animator) {
        animator->set_bool(parameter, value);
    }
}

// Best scores are whole numbers: the integer part of a score that beats the
// stored one. Shown on the results, marked when this run raised it (1234.8
// over 1234 stores 1234 again: no new best as the player reads it).
void record_best(engine::Store& store, const char* key, float score,
                 const engine::Handle<engine::Text>& shown) {
    const int before = store.get_int(key);
    if (score > static_cast<float>(before)) {
        store.set_int(key, static_cast<int>(score));
    }
    const int best = store.get_int(key);
    const std::string text = "BEST " + NumberFormat::integer(static_cast<long long>(best));
    write(shown, best > before ? text + "   <color=#ffc428>NEW BEST!</color>" : text);
}

} // namespace

engine::Routine GameManager::GameOver_Wait() {
    co_await engine::wait_seconds(GameOverTime);
    world().set_time_scale(0);
    if (!reviveOnce && tempTimer <= 0) {
        if (session().GameMode == 3) {
            write(ReviveTxt, "Get 10 Sec");
        }
        offerOpen = true;
        show(RevivePanel, true);
        set_panel(MyGamePlayAnimator, "RevivePannel", true);
        StartOfferLapse();
        start_routine(ReviveCountdown());
    } else {
        GameOver();
    }
}

void GameManager::StartOfferLapse() {
    offerLapse += 1;
    offerEndsAt = time().realtime_since_startup + 4;
    start_routine(HideRevive_wait(offerLapse));
}

engine::Routine GameManager::HideRevive_wait(int lapse) {
    co_await engine::wait_real_seconds(4);
    if (lapse == offerLapse && !reviveOnce && !IsWatchingVideo) {
        hideRevive();
    }
}

// Without a video the offer would wait behind the watch control for good:
// the player is told, and has the offer's 4 s again to decline or retry.
void GameManager::VideoNotAvailable() {
    if (!offerOpen) {
        return;
    }
    IsWatchingVideo = false;
    set_panel(MyGamePlayAnimator, "AdNotAvailablePannel", true);
    StartOfferLapse();
}

// A video closed before its reward was earned gives the offer its time back;
// a reward that arrives after the close still counts while the offer is up.
void GameManager::VideoClosed() {
    if (!offerOpen || !IsWatchingVideo) {
        return;
    }
    IsWatchingVideo = false;
    StartOfferLapse();
}

// The whole seconds the offer has left, 4 as it opens, 1 in its last second;
// blank while a video is playing, since the offer then waits for it.
engine::Routine GameManager::ReviveCountdown() {
    while (offerOpen) {
        const double left = offerEndsAt - time().realtime_since_startup;
        write(ReviveCountdownText, IsWatchingVideo ? std::string()
                                                   : NumberFormat::integer(static_cast<long long>(
                                                         std::ceil(std::max(0.0, left - 1e-6)))));
        co_await engine::next_frame();
    }
    write(ReviveCountdownText, std::string());
}

void GameManager::WatchVideoToRevive() {
    IsWatchingVideo = true;
    const bool extension = session().GameMode == 3;
    send_event(*this, extension ? "Get_10_Sec_rewardedVideo" : "Revive");
    sound::click();
    if (auto* ads = MyAds_Manager::Instance.get()) {
        ads->AdFromScene = extension ? "Get_10Sec" : "Revive_WatchVideo";
        ads->ShowRewardBasedVideo();
    } else {
        VideoNotAvailable();
    }
}

// A reward can arrive late: after the player declined, or in the next run
// after a restart. It only counts while the offer it was watched for is up.
void GameManager::Revive() {
    if (!offerOpen) {
        return;
    }
    IsWatchingVideo = false;
    show(RevivePanel, false);
    set_panel(MyGamePlayAnimator, "RevivePannel", false);
    PlayerLives = 2;
    reviveOnce = true;
    session().MissionCompleted = false;
    GameOver();
}

void GameManager::Reward_10_sec() {
    if (!offerOpen) {
        return;
    }
    PlayerLives = 50;
    IsWatchingVideo = false;
    show(RevivePanel, false);
    set_panel(MyGamePlayAnimator, "RevivePannel", false);
    decreaseSpeedOnRevive = false;
    reviveOnce = true;
    tempTimer += 10;
    session().MissionCompleted = false;
    GameOver();
}

void GameManager::hideRevive() {
    // The panel's buttons still take clicks while it fades out.
    if (!offerOpen) {
        return;
    }
    sound::engine(false);
    show(RevivePanel, false);
    set_panel(MyGamePlayAnimator, "RevivePannel", false);
    PlayerLives = 0;
    reviveOnce = true;
    // A lapsed or declined offer is a failed run, as a time out after the extension.
    session().MissionCompleted = false;
    GameOver();
}

void GameManager::GameOver() {
    gameOverWaitPending = false;
    if (offerOpen) {
        set_panel(MyGamePlayAnimator, "AdNotAvailablePannel", false);
    }
    offerOpen = false;
    sound::stop(&AudioManager::NOSSound);
    if (decreaseSpeedOnRevive) {
        _speed = 25;
    }
    LevelFailed = 0;
    show(RevivePanel, false);
    set_panel(MyGamePlayAnimator, "RevivePannel", false);

    auto& settings = session();
    if (PlayerLives >= 2 && !settings.MissionCompleted) {
        // The run goes on.
        world().set_time_scale(1);
        decreaseSpeedOnRevive = true;
        cameraMovement::ReduceLive = true;
        ReduceLive = true;
        return;
    }

    sound::engine(false);
    world().set_time_scale(1);
    auto& store = progress(*this);
    if (settings.GameMode == 1 || settings.GameMode == 2) {
        write(GameOverStatus, "Crashed !");
        record_best(store, settings.GameMode == 1 ? "OW_HS" : "TW_HS", score, BestScoreText);
    } else if (settings.GameMode == 3) {
        // Time attack keeps a best score too, as the open modes do.
        const bool time_attack = settings._MissionType == MissionType::OnlyTimer;
        if (time_attack) {
            record_best(store, "TA_HS", score, BestScoreText);
        }
        if (settings.MissionCompleted) {
            write(GameOverStatus, "Mission Completed");
            ProgressKeys::repair(store, ProgressKeys::LevelsUnlocked);
            if (settings.CurrentLevelNo == store.get_int("LevelsUnlocked")) {
                store.set_int("LevelsUnlocked", settings.CurrentLevelNo + 1);
            }
            write(MissionAccomplished_Cash, "500");
            MissionComplete_Total = 500;
            write(MissionAccomplished_text, "OK");
            show(MissionRewardRow, true);
            show(Next, true);
        } else {
            MissionComplete_Total = 0;
            // Time attack has no goal to fail: its clock ends it.
            write(GameOverStatus, time_attack && tempTimer <= 0 ? "Time's up!" : "Level Failed");
            show(Next, false);
        }
    }
    settings.MissionCompleted = false;

    const float player_z = Player ? Player->position().z : 0.0f;
    write(Final_CO, NumberFormat::integer(static_cast<long long>(CloseOvertakes)));
    write(Final_TS, NumberFormat::truncated(TouchingTopSpeed));
    write(Final_TD, NumberFormat::F1(player_z * 0.001f));
    write(Final_OD, NumberFormat::truncated(OppositeLane_Total));
    write(Final_CC, NumberFormat::integer(static_cast<long long>(CashCollected / 10)));

    show(GameOverScreen, true);
    show(RunningScreenGUI, false);
    set_panel(MyGamePlayAnimator, "GamePlayPannel", false);
    set_panel(MyGamePlayAnimator, "GameOverPannel", true);
    IsGameOver = true;
    tempTimer = settings.TimerInSec;
}

void GameManager::PauseGame(bool f) {
    sound::click();
    show(PausePanel, f);
    set_panel(MyGamePlayAnimator, "PausePannel", f);
    set_panel(MyGamePlayAnimator, "GamePlayPannel", !f);
    isPaused = f;
    // A wrecked car's engine stays off; the offer keeps the game stopped.
    const bool driving = !IsGameOver && LevelFailed == 0;
    sound::engine(!f && driving);
    if (f) {
        send_event(*this, "GamePlay_Pause");
        show(Player, false);
    } else {
        show(Player, true);
        world().set_time_scale(offerOpen ? 0 : 1);
    }
}

void GameManager::RestartGame() {
    if (GameOverScreen && GameOverScreen->active_in_hierarchy()) {
        send_event(*this, "GamePlay_GameOver_Restart");
    }
    if (PausePanel && PausePanel->active_in_hierarchy()) {
        send_event(*this, "GamePlay_Pause_Restart");
    }
    sound::click();
    AvoidTrafficSpawning = true;
    NumberOfCarsInTrafic = 0;
    LevelFailed = 0;
    world().set_time_scale(1);
    world().reload_scene();
}

void GameManager::ExitGame() {
    sound::engine(false);
    sound::click();
    world().load_scene("MainMenuScene");
    if (GameOverScreen && GameOverScreen->active_in_hierarchy()) {
        send_event(*this, "GamePlay_GameOver_BackToMainMenu");
    }
    if (PausePanel && PausePanel->active_in_hierarchy()) {
        send_event(*this, "GamePlay_Pause_BackToMainMenu");
    }
}

void GameManager::NextLevel() {
    sound::click();
    world().load_scene("Mission Selector");
}

void GameManager::CheckPointReached() {
    auto& settings = session();
    CheckPointIndex += 1;
    tempTimer += static_cast<float>(settings.TimeIncrementOnCheckPoint);
    if (CheckPointIndex < static_cast<int>(settings.CheckPointsAt.size())) {
        CheckPointDistance =
            settings.CheckPointsAt[static_cast<std::size_t>(CheckPointIndex)] / 1000.0f;
    } else {
        write(Mission_label_Text, "Finish Point");
        CheckPointDistance = settings.TargetDistanceInKM;
    }
}

void GameManager::OnClick_Game1() {
    open_sponsored_game(*this, 1);
}
void GameManager::OnClick_Game2() {
    open_sponsored_game(*this, 2);
}

} // namespace game
