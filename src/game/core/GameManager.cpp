/*
 * Runs one attempt of the game, from choosing the car and dressing the scene to counting score,
 * bonuses, mission and clock. Setup comes in two stages: on_create() publishes GM and picks the
 * car, then on_start() builds the run from the values in session(). Each frame on_update() scores
 * first, then checks the mission, then the clock; mission success and a spent clock both raise
 * LevelFailed, which stops that work and starts the game-over wait. The labels for score and
 * timers are refreshed separately by the repeating ScoreCalculator(). Input handlers keep a live
 * flag and, for the driving controls, a held copy that can be restored later.
 */
#include "game/core/GameManager.hpp"

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/NumberFormat.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/services/Store.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/vehicle/TiltLevel.hpp"

#include <algorithm>

namespace game {

using engine::NumberFormat;

// Empty from each scene load until on_create() fills it, so users test it before use, as
// CloseCallBonusScript does.
engine::ClassHandle<GameManager> GameManager::GM{engine::ResetAt::scene_load};

namespace {

// Skips an index past the end and an empty handle, so a scene may wire fewer buttons than the
// control schemes use.
void set_interactable(const std::vector<engine::Handle<engine::Button>>& buttons, std::size_t i,
                      bool interactable) {
    if (i < buttons.size() && buttons[i]) {
        buttons[i]->interactable = interactable;
    }
}

// Only the index is checked here; the handle itself is passed on to show().
void show_panel(const std::vector<engine::Handle<engine::GameObject>>& panels, std::size_t i,
                bool visible) {
    if (i < panels.size()) {
        show(panels[i], visible);
    }
}

} // namespace

// Sets up what depends on the chosen car alone. GM is published first, so from here on other
// scripts can reach this run through it.
void GameManager::on_create() {
    GM = engine::handle_of(*this);
    const auto car = static_cast<std::size_t>(session().CarIndex);
    // The cast turns a negative index into a huge one, so this single upper-bound test rejects
    // both ends. When it fails, Player keeps whatever value it had.
    if (car < PlayerCars.size() && PlayerCars[car]) {
        PlayerCars[car]->set_active(true);
        Player = PlayerCars[car];
    }
    reviveOnce = false;
    // Car 0 tops out at 105 and car 2 at 145. For any index from 0 up the limit stays above 100,
    // which the top-speed test nested inside the over-100 branch of ScoreAndBonusTimers() relies
    // on.
    MaxSpeed = 105 + 20 * session().CarIndex;
    IsGameOver = false;
    // Grows with the car like the top speed: 3 for car 0, 7 for car 2.
    RotationForce = 3 + 2 * session().CarIndex;
    sound::engine(true);
}

// The numbered steps depend on their order in places: the hood camera must be in cams before
// ChangeCamera() runs, and Player must already be set by on_create().
void GameManager::on_start() {
    auto& settings = session();
    // 1. Sky and sun.
    if (auto* look = world().service<engine::RenderSettings>()) {
        look->skybox = settings.NightMode ? SB_Night : SB_Day;
    }
    if (Sun) {
        // Night switches off only the light component and leaves the Sun object's active state
        // alone; day activates the whole object.
        if (settings.NightMode) {
            if (auto* light = Sun->get_component<engine::Light>()) {
                light->set_enabled(false);
            }
        } else {
            Sun->set_active(true);
        }
    }
    // 2. Progress.
    initializeSavedProgress();
    // 3. Controls.
    if (settings.ControlType_obj == ControlType::Tilt) {
        // The two lists are indexed crosswise: tilt goes with button 0 but panel 1, the on-screen
        // buttons with button 1 but panel 0. ChangeControlToButton() and ChangeControlToTilt()
        // follow the same pairing.
        set_interactable(ControlButtons, 0, true);
        show_panel(ControlPanels, 1, true);
        if (SetLevelButton) {
            SetLevelButton->interactable = true;
        }
    } else {
        set_interactable(ControlButtons, 1, true);
        show_panel(ControlPanels, 0, true);
    }
    // 4. The hood camera of the chosen car.
    if (Player) {
        if (auto* hood = Player->get_component_in_children<engine::Camera>(true)) {
            // Slot 1 is reserved for the hood camera, because ChangeCamera() treats index 1 as
            // that view. Growing the list first keeps the write below in range when the scene
            // wires one camera or none.
            if (cams.size() < 2) {
                cams.resize(2);
            }
            cams[1] = engine::handle_of(*hood);
        }
    }
    // 5-6.
    write(x2_Value, NumberFormat::general(settings.ScoreMultiplier));
    // Loaded in every mode, but RunTimer() counts it down only in mode 3.
    tempTimer = settings.TimerInSec;
    // 7. Mission.
    const float player_km = Player ? Player->position().z / 1000.0f : 0.0f;
    // The player's z is in metres and mission distances are in kilometres, so z = 1500 counts as
    // 1.5. Without a Player the distance stays 0.
    if (settings._MissionType == MissionType::None) {
        PlayerLives = 2;
        show(MissionStatusPanel, false);
    } else {
        PlayerLives = 100;
        switch (settings._MissionType) {
        case MissionType::Overtake:
            show(MissionStatusPanel, true);
            write(Mission_label_Text, "Overtakes Remaining");
            write(MissionText, NumberFormat::integer(static_cast<long long>(
                                   settings.OvertakesRequired - CloseOvertakes)));
            break;
        case MissionType::Distance:
            show(MissionStatusPanel, true);
            write(Mission_label_Text, "Distance Remaining");
            write(MissionText, NumberFormat::F(settings.TargetDistanceInKM - player_km));
            break;
        case MissionType::Combo:
            show(MissionStatusPanel, true);
            write(Mission_label_Text, "Combos Remaining");
            // The whole combo is still to be made at this point; MissionProgress() subtracts the
            // live combo from the first frame on.
            write(MissionText, NumberFormat::integer(static_cast<long long>(settings.MaxCombo)));
            break;
        case MissionType::CheckPoint:
            // Gates are placed only in mode 3 and with a non-empty list. The emptiness test also
            // protects the read of element 0 below.
            if (settings.GameMode == 3 && !settings.CheckPointsAt.empty()) {
                CheckPointIndex = 0;
                // Entries are used directly as z positions, so they are in metres, unlike
                // TargetDistanceInKM, which is multiplied by 1000 for the finish.
                for (float d : settings.CheckPointsAt) {
                    world().instantiate(CheckPoint, {0.0f, 0.03f, d},
                                        glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
                }
                world().instantiate(FinshPoint,
                                    {0.0f, 0.03f, settings.TargetDistanceInKM * 1000.0f},
                                    glm::quat(1, 0, 0, 0));
                show(MissionStatusPanel, true);
                write(Mission_label_Text, "Next Checkpoint");
                // Kept in kilometres to be compared with player_km: a first gate at 800 m gives
                // 0.8.
                CheckPointDistance = settings.CheckPointsAt[0] / 1000.0f;
                write(MissionText, NumberFormat::F(std::max(0.0f, CheckPointDistance - player_km)));
            }
            break;
        default:
            break;
        }
    }
    // 8.
    GameOverTime = 3;
    SpawningDistanceFromPlayer = 280;
    score = 0;
    TopSpeed_once = 0;
    CashCollected = 0;
    TouchingTopSpeed = 0;
    // 9.
    if (MyGamePlayAnimator) {
        MyGamePlayAnimator->set_bool("GamePlayPannel", true);
        MyGamePlayAnimator->set_bool("GameOverPannel", false);
    }
    show(GameOverScreen, false);
    show(RunningScreenGUI, true);
    // Hidden for every mode here and shown again further down for mode 3 only.
    show(TimerPanel, false);
    // 10.
    MaximumNumberOfCars = 20;
    // ChangeCamera() steps the index before using it, so starting at -1 makes its first call land
    // on camera 0.
    activeCamIndex = -1;
    AvoidTrafficSpawning = true;
    // The run starts at normal speed whatever scale was in force before.
    world().set_time_scale(1);
    // 11-12.
    ChangeCamera();
    if (settings.GameMode == 3) {
        show(TimerPanel, true);
    }
    // 13.
    if (MyGamePlayAnimator) {
        MyGamePlayAnimator->set_bool("GamePlayPannel", true);
        for (const char* panel :
             {"PausePannel", "GameOverPannel", "RevivePannel", "AdNotAvailablePannel"}) {
            MyGamePlayAnimator->set_bool(panel, false);
        }
    }
    // 14.
    invoke_repeating("ScoreCalculator", 0, 0.2);
}

// Once LevelFailed is 1, score, mission and clock all stand still until the wait has run its
// course.
void GameManager::on_update() {
    if (IsGameOver) {
        return;
    }
    if (LevelFailed == 1) {
        // This branch is reached every frame while the attempt is ending; the flag keeps a second
        // wait from being started on top of the first.
        if (!gameOverWaitPending) {
            gameOverWaitPending = true;
            start_routine(GameOver_Wait());
        }
        return;
    }
    ScoreAndBonusTimers();
    MissionProgress();
    RunTimer();
}

// Speed picks the rate: above 100 adds twice the multiplier, above 70 up to and including 100 adds
// it once, and 70 or less adds nothing. With a multiplier of 2, speed 120 adds 4 per call and
// speed 90 adds 2.
void GameManager::ScoreAndBonusTimers() {
    // The car is switched off behind the pause panel: it earns nothing there.
    if (isPaused) {
        return;
    }
    const float s = _speed;
    const float m = session().ScoreMultiplier;
    const float dt = time().delta_time;
    if (s > 100) {
        score += 2 * m;
        if (s >= static_cast<float>(MaxSpeed)) {
            if (session().GameMode == 2) {
                // The opposite-lane bonus needs three things at once: mode 2, top speed, and an x
                // left of -0.8. Moving back across that line ends the streak but keeps the total.
                if (Player && Player->position().x < -0.8f) {
                    show(OppositeLanePanel, true);
                    OppositeLane_once += dt;
                    OppositeLane_Total += dt;
                } else {
                    show(OppositeLanePanel, false);
                    OppositeLane_once = 0;
                }
            }
            show(TopSpeedPanel, true);
            // The _once value is the current streak and drops to 0 when it breaks;
            // TouchingTopSpeed gathers all streaks of the run.
            TopSpeed_once += dt;
            TouchingTopSpeed += dt;
        } else {
            // Above 100 but below MaxSpeed, both streaks end together, since the opposite-lane one
            // counts only at top speed.
            show(TopSpeedPanel, false);
            show(OppositeLanePanel, false);
            TopSpeed_once = 0;
            OppositeLane_once = 0;
        }
    } else if (s > 70) {
        score += m;
    }
}

// Success is reported through LevelFailed as well: it only means the attempt is over, and
// MissionCompleted tells a win from a loss. A checkpoint mission just has its label updated here.
void GameManager::MissionProgress() {
    auto& settings = session();
    const float player_km = Player ? Player->position().z / 1000.0f : 0.0f;
    switch (settings._MissionType) {
    case MissionType::CheckPoint:
        // Never below 0: the gate can be reached a moment before its volume says so.
        write(MissionText, NumberFormat::F1(std::max(0.0f, CheckPointDistance - player_km)));
        break;
    case MissionType::Overtake:
        if (CloseOvertakes < settings.OvertakesRequired) {
            write(MissionText, NumberFormat::F0(settings.OvertakesRequired - CloseOvertakes));
        } else {
            settings.MissionCompleted = true;
            LevelFailed = 1;
        }
        break;
    case MissionType::Distance: {
        // With a 2 km target, z = 1990 leaves 0.01 and z = 2000 leaves 0, which completes the
        // mission. Overshooting within a frame gives a negative rest and completes it too.
        const float left = settings.TargetDistanceInKM - player_km;
        if (left <= 0) {
            settings.MissionCompleted = true;
            LevelFailed = 1;
        } else {
            write(MissionText, NumberFormat::F1(left));
        }
        break;
    }
    case MissionType::Combo: {
        // Measured against the live combo, not a running total. With MaxCombo at 5, a combo of 3
        // leaves 2, but when the combo lapses to 0 the label goes back to 5.
        const int left = settings.MaxCombo - CloseCallBonusScript::combos;
        if (left <= 0) {
            settings.MissionCompleted = true;
            LevelFailed = 1;
        } else {
            write(MissionText, NumberFormat::F0(left));
        }
        break;
    }
    default:
        break;
    }
}

// Must come after MissionProgress(), so that a clock found empty has the last word on the result
// of that frame.
void GameManager::RunTimer() {
    if (session().GameMode != 3) {
        return;
    }
    // Rewritten on every timed frame, so the 3 set in on_start() holds only for the other modes. A
    // timed run that ends by mission success waits 0.2, one that runs out of time 0.5.
    GameOverTime = 0.2f;
    if (tempTimer > 0) {
        // The last step may overshoot: 0.01 left at 60 frames a second becomes about -0.007. The
        // attempt is ended on the next update, by the branch below, which also sets the clock back
        // to exactly 0.
        tempTimer -= time().delta_time;
    } else {
        LevelFailed = 1;
        PlayerLives = 0;
        GameOverTime = 0.5f;
        tempTimer = 0;
        // MissionProgress() may have declared success earlier in this same frame; running out of
        // time overrides it.
        session().MissionCompleted = false;
    }
}

// Only displays values; the counting happens in on_update(). The score loses its fraction, the
// timers keep one decimal.
void GameManager::ScoreCalculator() {
    write(ScoreText, NumberFormat::truncated(score));
    write(TimerText, NumberFormat::F1(tempTimer));
    write(TopSpeedBonus, NumberFormat::F1(TopSpeed_once));
    write(OppositeLaneBonus, NumberFormat::F1(OppositeLane_once));
}

// The presence of "Rank" stands for all three keys, which are created together. Removing that key
// alone would therefore also put XP and NextRankPoints back to their starting values.
void GameManager::initializeSavedProgress() {
    auto& store = progress(*this);
    if (store.has_key("Rank")) {
        write(RankText, NumberFormat::integer(static_cast<long long>(store.get_int("Rank"))));
    } else {
        store.set_int("Rank", 1);
        store.set_int("XP", 0);
        store.set_int("NextRankPoints", 500);
        store.flush();
    }
}

// Does not check the mode itself; CloseCallBonusScript calls it only in mode 3. The amount must
// match the "+0.1s" its pop-up shows.
void GameManager::closeCallBonusTime() {
    tempTimer += 0.1f;
}

// Tells whether the run can still earn anything. Pausing does not count as an end here.
bool GameManager::AttemptRunning() const {
    if (IsGameOver || LevelFailed != 0) {
        return false;
    }
    // The clock needs its own test because it can be spent one update before LevelFailed is
    // raised. At -0.007 a close call would otherwise lift it to 0.093 and the run would carry on.
    return session().GameMode != 3 || tempTimer > 0;
}

// Copies the held state back over the live flags, for when the live ones were changed without the
// player letting go. It writes the flags directly, so no sound is started, and the horn is left
// out because ToggleHorn() records no held state.
void GameManager::RestoreHeldControls() {
    Left = held.Left;
    Right = held.Right;
    Acceleration = held.Acceleration;
    Brake = held.Brake;
    NOS = held.NOS;
}

// Live and held flags are written together, so a release also clears what RestoreHeldControls()
// would bring back. Left and Right do not cancel each other.
void GameManager::ToggleLeft(bool f) {
    Left = held.Left = f;
}
void GameManager::ToggleRight(bool f) {
    Right = held.Right = f;
}

void GameManager::ToggleAcceleration(bool f) {
    Acceleration = held.Acceleration = f;
    if (f) {
        // Pressing the accelerator ends the boost, in the held copy too, or a later restore would
        // switch it on again. ToggleNOS() does not clear Acceleration in return.
        NOS = held.NOS = false;
    }
}

void GameManager::ToggleBrake(bool f) {
    Brake = held.Brake = f;
    if (auto* audio = AudioManager::instance.get()) {
        audio->Brake(f);
    }
}

// The flag follows the button even when NOS_Available is 0; only the sound depends on the supply.
void GameManager::ToggleNOS(bool f) {
    NOS = held.NOS = f;
    auto* audio = AudioManager::instance.get();
    if (!audio) {
        return;
    }
    // Release is handled before the supply is looked at, so the sound stops even if the boost ran
    // out while the button was down.
    if (!f) {
        audio->NOS(false);
    } else if (NOS_Available > 0) {
        audio->NOS(true);
    }
}

void GameManager::ToggleHorn(bool f) {
    Horn = f;
    if (auto* audio = AudioManager::instance.get()) {
        audio->Horn(f);
    }
}

void GameManager::ChangeControlToButton() {
    sound::click();
    set_interactable(ControlButtons, 0, false);
    set_interactable(ControlButtons, 1, true);
    show_panel(ControlPanels, 0, true);
    show_panel(ControlPanels, 1, false);
    if (SetLevelButton) {
        SetLevelButton->interactable = false;
    }
    // on_start() picks the control scheme from this same session value.
    session().ControlType_obj = ControlType::Buttons;
    send_event(*this, "GamePlay_Pause_ChangeControlToButton");
}

void GameManager::ChangeControlToTilt() {
    sound::click();
    set_interactable(ControlButtons, 1, false);
    set_interactable(ControlButtons, 0, true);
    show_panel(ControlPanels, 1, true);
    show_panel(ControlPanels, 0, false);
    if (SetLevelButton) {
        // Setting the level matters only for tilt, so this button is usable in that scheme alone.
        SetLevelButton->interactable = true;
    }
    session().ControlType_obj = ControlType::Tilt;
    send_event(*this, "GamePlay_Pause_ChangeControlToTilt");
}

void GameManager::SetTiltLevel() {
    sound::click();
    const auto* input = world().service<engine::Input>();
    if (!input || !input->has_tilt_sensor()) {
        return; // what stands in for a sensor is level by itself
    }
    // set_from() stands first in the condition, so the level is taken even when no button is
    // wired. The label changes only if that call succeeded.
    if (TiltLevel::set_from(progress(*this), input->acceleration()) && SetLevelButton) {
        if (auto* label = SetLevelButton->game_object().get_component_in_children<engine::Text>()) {
            label->set_text("LEVEL SET");
        }
    }
}

// Steps to the next view and wraps round: with two cameras the index goes 0, 1, 0, and with a
// single one it stays at 0. The click sound and the event also happen on the call from on_start().
void GameManager::ChangeCamera() {
    sound::click();
    activeCamIndex += 1;
    if (activeCamIndex >= static_cast<int>(cams.size())) {
        activeCamIndex = 0;
    }
    // Lets a slot that does not exist or holds no camera be skipped.
    auto enable = [this](std::size_t i, bool on) {
        if (i < cams.size() && cams[i]) {
            cams[i]->set_enabled(on);
        }
    };
    // Only slots 0 and 1 have a view attached. A third entry in cams would take up one press
    // without switching anything.
    if (activeCamIndex == 0) {
        send_event(*this, "GamePlay_TopCam");
        enable(0, true);
        enable(1, false);
    } else if (activeCamIndex == 1) {
        send_event(*this, "GamePlay_HoodCam");
        enable(1, true);
        enable(0, false);
    }
}

} // namespace game

namespace game {

// Registers members under string names, which do not follow when a member is renamed. Some names
// appear twice on purpose: as a wire, ScoreText is the handle to the label, and as a property it
// is the text shown in it.
void GameManager::describe(engine::TypeBuilder<GameManager>& type) {
    type.method("ToggleLeft", &GameManager::ToggleLeft)
        .method("ToggleRight", &GameManager::ToggleRight)
        .method("ToggleAcceleration", &GameManager::ToggleAcceleration)
        .method("ToggleBrake", &GameManager::ToggleBrake)
        .method("ToggleNOS", &GameManager::ToggleNOS)
        .method("ToggleHorn", &GameManager::ToggleHorn)
        .method("ChangeControlToButton", &GameManager::ChangeControlToButton)
        .method("ChangeControlToTilt", &GameManager::ChangeControlToTilt)
        .method("SetTiltLevel", &GameManager::SetTiltLevel)
        .method("ChangeCamera", &GameManager::ChangeCamera)
        .method("ScoreCalculator", &GameManager::ScoreCalculator)
        .method("initializeSavedProgress", &GameManager::initializeSavedProgress)
        .method("closeCallBonusTime", &GameManager::closeCallBonusTime)
        .method("GameOver", &GameManager::GameOver)
        .method("WatchVideoToRevive", &GameManager::WatchVideoToRevive)
        .method("Revive", &GameManager::Revive)
        .method("Reward_10_sec", &GameManager::Reward_10_sec)
        .method("hideRevive", &GameManager::hideRevive)
        .method("PauseGame", &GameManager::PauseGame)
        .method("RestartGame", &GameManager::RestartGame)
        .method("ExitGame", &GameManager::ExitGame)
        .method("NextLevel", &GameManager::NextLevel)
        .method("CheckPointReached", &GameManager::CheckPointReached)
        .method("OnClick_Game1", &GameManager::OnClick_Game1)
        .method("OnClick_Game2", &GameManager::OnClick_Game2)
        .method("VideoNotAvailable", &GameManager::VideoNotAvailable)
        .method("VideoClosed", &GameManager::VideoClosed)
        .field("NumberOfCarsInTrafic", &GameManager::NumberOfCarsInTrafic)
        .field("EndPoint", &GameManager::EndPoint)
        .field("MaximumNumberOfCars", &GameManager::MaximumNumberOfCars)
        .field("AvoidTrafficSpawning", &GameManager::AvoidTrafficSpawning)
        .field("LevelFailed", &GameManager::LevelFailed)
        .field("CloseOvertakes", &GameManager::CloseOvertakes)
        .field("CashCollected", &GameManager::CashCollected)
        .field("TouchingTopSpeed", &GameManager::TouchingTopSpeed)
        .field("OppositeLane_Total", &GameManager::OppositeLane_Total)
        .field("MissionComplete_Total", &GameManager::MissionComplete_Total)
        .field("SpawningDistanceFromPlayer", &GameManager::SpawningDistanceFromPlayer)
        .field("CanGoLeft", &GameManager::CanGoLeft)
        .field("CanGoRight", &GameManager::CanGoRight)
        .field("RotationValue", &GameManager::RotationValue)
        .field("RotationForce", &GameManager::RotationForce)
        .field("ReduceLive", &GameManager::ReduceLive)
        .field("Left", &GameManager::Left)
        .field("Right", &GameManager::Right)
        .field("Acceleration", &GameManager::Acceleration)
        .field("Brake", &GameManager::Brake)
        .field("NOS", &GameManager::NOS)
        .field("Horn", &GameManager::Horn)
        .field("NOS_Available", &GameManager::NOS_Available)
        .field("MaxSpeed", &GameManager::MaxSpeed)
        .field("_speed", &GameManager::_speed)
        .field("Player", &GameManager::Player)
        .field("score", &GameManager::score)
        .field("PlayerLives", &GameManager::PlayerLives)
        .field("IsGameOver", &GameManager::IsGameOver)
        .field("TopSpeed_once", &GameManager::TopSpeed_once)
        .field("OppositeLane_once", &GameManager::OppositeLane_once)
        .field("activeCamIndex", &GameManager::activeCamIndex)
        .field("GameOverTime", &GameManager::GameOverTime)
        .field("tempTimer", &GameManager::tempTimer)
        .field("reviveOnce", &GameManager::reviveOnce)
        .field("CheckPointDistance", &GameManager::CheckPointDistance)
        .field("CheckPointIndex", &GameManager::CheckPointIndex)
        .field("decreaseSpeedOnRevive", &GameManager::decreaseSpeedOnRevive)
        .field("IsWatchingVideo", &GameManager::IsWatchingVideo)
        .field("offerOpen", &GameManager::offerOpen)
        .field("isPaused", &GameManager::isPaused)
        .wire("MyGamePlayAnimator", &GameManager::MyGamePlayAnimator)
        .wire("ControlButtons", &GameManager::ControlButtons)
        .wire("ControlPanels", &GameManager::ControlPanels)
        .wire("SetLevelButton", &GameManager::SetLevelButton)
        .wire("RunningScreenGUI", &GameManager::RunningScreenGUI)
        .wire("PausePanel", &GameManager::PausePanel)
        .wire("RevivePanel", &GameManager::RevivePanel)
        .wire("GameOverScreen", &GameManager::GameOverScreen)
        .wire("TopSpeedPanel", &GameManager::TopSpeedPanel)
        .wire("OppositeLanePanel", &GameManager::OppositeLanePanel)
        .wire("TimerPanel", &GameManager::TimerPanel)
        .wire("MissionStatusPanel", &GameManager::MissionStatusPanel)
        .wire("Next", &GameManager::Next)
        .wire("ReviveTxt", &GameManager::ReviveTxt)
        .wire("TopSpeedBonus", &GameManager::TopSpeedBonus)
        .wire("OppositeLaneBonus", &GameManager::OppositeLaneBonus)
        .wire("ScoreText", &GameManager::ScoreText)
        .wire("RankText", &GameManager::RankText)
        .wire("x2_Value", &GameManager::x2_Value)
        .wire("MissionAccomplished_text", &GameManager::MissionAccomplished_text)
        .wire("MissionAccomplished_Cash", &GameManager::MissionAccomplished_Cash)
        .wire("GameOverStatus", &GameManager::GameOverStatus)
        .wire("TimerText", &GameManager::TimerText)
        .wire("MissionText", &GameManager::MissionText)
        .wire("Mission_label_Text", &GameManager::Mission_label_Text)
        .wire("Final_CO", &GameManager::Final_CO)
        .wire("Final_TS", &GameManager::Final_TS)
        .wire("Final_TD", &GameManager::Final_TD)
        .wire("Final_OD", &GameManager::Final_OD)
        .wire("Final_CC", &GameManager::Final_CC)
        .wire("BestScoreText", &GameManager::BestScoreText)
        .wire("MissionRewardRow", &GameManager::MissionRewardRow)
        .wire("ReviveCountdownText", &GameManager::ReviveCountdownText)
        .property("time_scale", [](const GameManager& self) { return self.time().time_scale; })
        .property("ScoreText", [](const GameManager& self) { return label_text(self.ScoreText); })
        .property("TimerText", [](const GameManager& self) { return label_text(self.TimerText); })
        .property("MissionText",
                  [](const GameManager& self) { return label_text(self.MissionText); })
        .property("Mission_label_Text",
                  [](const GameManager& self) { return label_text(self.Mission_label_Text); })
        .property("GameOverStatus",
                  [](const GameManager& self) { return label_text(self.GameOverStatus); })
        .property("BestScoreText",
                  [](const GameManager& self) { return label_text(self.BestScoreText); })
        .property("MissionRewardRow",
                  [](const GameManager& self) { return is_shown(self.MissionRewardRow); })
        .property("ReviveTxt", [](const GameManager& self) { return label_text(self.ReviveTxt); })
        .property("ReviveCountdownText",
                  [](const GameManager& self) { return label_text(self.ReviveCountdownText); })
        .property("RevivePanel", [](const GameManager& self) { return is_shown(self.RevivePanel); })
        .property("PausePanel", [](const GameManager& self) { return is_shown(self.PausePanel); })
        .property("GameOverScreen",
                  [](const GameManager& self) { return is_shown(self.GameOverScreen); })
        .property("results", [](const GameManager& self) {
            // The strings carry no labels of their own, so their order is what tells a reader
            // which result is which; keep it when adding one.
            return std::vector<std::string>{label_text(self.Final_CO), label_text(self.Final_TS),
                                            label_text(self.Final_TD), label_text(self.Final_OD),
                                            label_text(self.Final_CC)};
        });
}

} // namespace game
