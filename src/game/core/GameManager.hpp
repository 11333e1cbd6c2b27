#pragma once

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace game {

// Runs one run of the gameplay scene and owns its run state: the fields
// through which the car, the traffic, the road, the pickups, the close calls,
// the cameras and the results exchange what happens. Its second half, the end
// of a run, lives in GameManagerRunEnd.cpp.
class GameManager : public engine::Component {
    ENGINE_COMPONENT(GameManager)
public:
    // The gameplay scene's run; each scene load forgets it.
    static engine::ClassHandle<GameManager> GM;

    // Run state.
    std::vector<engine::Handle<engine::GameObject>> PlayerCars;
    int NumberOfCarsInTrafic = 0;
    int EndPoint = 0;
    int MaximumNumberOfCars = 15;
    bool AvoidTrafficSpawning = true;
    int LevelFailed = 0;
    int CloseOvertakes = 0;
    int CashCollected = 0;
    float TouchingTopSpeed = 0;
    float OppositeLane_Total = 0;
    int MissionComplete_Total = 0;
    float SpawningDistanceFromPlayer = 0;
    bool CanGoLeft = true;
    bool CanGoRight = true;
    float RotationValue = 0;
    int RotationForce = 0;
    bool ReduceLive = false;
    bool Left = false;
    bool Right = false;
    bool Acceleration = false;
    bool Brake = false;
    bool NOS = false;
    bool Horn = false;
    float NOS_Available = 0;
    int MaxSpeed = 0;
    float _speed = 0;
    engine::Template CheckPoint;
    engine::Template FinshPoint;
    engine::Handle<engine::GameObject> Player;
    float score = 0;
    std::vector<engine::Handle<engine::Camera>> cams;
    std::vector<engine::Handle<engine::Button>> ControlButtons;
    std::vector<engine::Handle<engine::GameObject>> ControlPanels;
    // Takes how the phone is held now as driving straight; only with tilt.
    engine::Handle<engine::Button> SetLevelButton;
    int PlayerLives = 0;
    std::string SB_Night = "SB_Night";
    std::string SB_Day = "SB_Day";
    engine::Handle<engine::GameObject> Sun;
    bool IsGameOver = false;
    engine::Handle<engine::PanelAnimator> MyGamePlayAnimator;

    // Widgets.
    engine::Handle<engine::GameObject> GameOverScreen;
    engine::Handle<engine::GameObject> RunningScreenGUI;
    engine::Handle<engine::GameObject> TopSpeedPanel;
    engine::Handle<engine::GameObject> OppositeLanePanel;
    engine::Handle<engine::GameObject> TimerPanel;
    engine::Handle<engine::GameObject> MissionStatusPanel;
    engine::Handle<engine::GameObject> PausePanel;
    engine::Handle<engine::GameObject> RevivePanel;
    engine::Handle<engine::GameObject> Next;
    engine::Handle<engine::Text> ReviveTxt;
    engine::Handle<engine::Text> TopSpeedBonus;
    engine::Handle<engine::Text> OppositeLaneBonus;
    engine::Handle<engine::Text> ScoreText;
    engine::Handle<engine::Text> RankText;
    engine::Handle<engine::Text> x2_Value;
    engine::Handle<engine::Text> MissionAccomplished_text;
    engine::Handle<engine::Text> MissionAccomplished_Cash;
    engine::Handle<engine::Text> GameOverStatus;
    engine::Handle<engine::Text> TimerText;
    engine::Handle<engine::Text> MissionText;
    engine::Handle<engine::Text> Mission_label_Text;
    engine::Handle<engine::Text> Final_CO;
    engine::Handle<engine::Text> Final_TS;
    engine::Handle<engine::Text> Final_TD;
    engine::Handle<engine::Text> Final_OD;
    engine::Handle<engine::Text> Final_CC;
    // The results' best score of the mode, marked when this run beat it, and
    // the row that pays a mission's reward.
    engine::Handle<engine::Text> BestScoreText;
    engine::Handle<engine::GameObject> MissionRewardRow;
    // The seconds the revive or ten-second offer has left.
    engine::Handle<engine::Text> ReviveCountdownText;

    void on_create() override;
    void on_start() override;
    void on_update() override;

    // Control relays, bound to the press and release of the on-screen controls.
    void ToggleLeft(bool f);
    void ToggleRight(bool f);
    void ToggleAcceleration(bool f);
    void ToggleBrake(bool f);
    void ToggleNOS(bool f);
    void ToggleHorn(bool f);
    void ChangeControlToButton();
    void ChangeControlToTilt();
    void SetTiltLevel();
    void ChangeCamera();
    void ScoreCalculator();
    void initializeSavedProgress();
    void closeCallBonusTime();

    // The end of a run.
    engine::Routine GameOver_Wait();
    engine::Routine HideRevive_wait(int lapse);
    engine::Routine ReviveCountdown();
    void GameOver();
    void WatchVideoToRevive();
    void Revive();
    void Reward_10_sec();
    void hideRevive();
    void PauseGame(bool f);
    void RestartGame();
    void ExitGame();
    void NextLevel();
    void CheckPointReached();
    void OnClick_Game1();
    void OnClick_Game2();
    // The offer's video could not play (none loaded, no network), or it
    // ended without a reward: the offer gets its own time again.
    void VideoNotAvailable();
    void VideoClosed();

    // Whether the current attempt still earns close calls: not once the car
    // is wrecked or a goal, the finish or the clock has ended it.
    bool AttemptRunning() const;
    // The seconds the run's clock shows, for a driver that reads it.
    float TimeLeft() const { return tempTimer; }
    // The controls still held when the car set-up clears them count as held.
    void RestoreHeldControls();

    static void describe(engine::TypeBuilder<GameManager>& type);

private:
    float TopSpeed_once = 0;
    float OppositeLane_once = 0;
    int activeCamIndex = 0;
    float GameOverTime = 0;
    float tempTimer = 0;
    bool reviveOnce = false;
    // Kilometres, with their fraction: a checkpoint at 2500 m is 2.5 km away.
    float CheckPointDistance = 0;
    int CheckPointIndex = 0;
    bool decreaseSpeedOnRevive = true;
    bool IsWatchingVideo = false;
    // Whether the game-over wait of the current failure has been started.
    bool gameOverWaitPending = false;
    // The revive or ten-second offer is up; a reward or a decline only counts then.
    bool offerOpen = false;
    // Each lapse of the offer counts its own 4 s; only the latest one may end it.
    int offerLapse = 0;
    bool isPaused = false;
    // What the control relays last set, whatever the car set-up cleared since.
    struct HeldControls {
        bool Left = false;
        bool Right = false;
        bool Acceleration = false;
        bool Brake = false;
        bool NOS = false;
    } held;
    // Real time at which the offer's current lapse runs out.
    double offerEndsAt = 0;

    void ScoreAndBonusTimers();
    void StartOfferLapse();
    void MissionProgress();
    void RunTimer();
};

} // namespace game
