#pragma once

#include "engine/core/World.hpp"

#include <string>
#include <vector>

namespace game {

enum class MissionType : int {
    None = 0,
    CheckPoint = 1,
    Overtake = 2,
    Distance = 3,
    Combo = 4,
    OnlyTimer = 5
};

enum class ControlType : int { Buttons = 0, Tilt = 1 };

// The player's choices, carried from the menu screens into the run. Lives from
// the first scene to the end of the process; nothing here is saved.
class OverAllGameManager : public engine::Component {
    ENGINE_COMPONENT(OverAllGameManager)
public:
    // It survives scene loads, so only a new world forgets it.
    static engine::ClassHandle<OverAllGameManager> OA_GM;

    ControlType ControlType_obj = ControlType::Tilt;
    int MapIndex = 0;
    int WeatherIndex = 0;
    int CarIndex = 0;
    MissionType _MissionType = MissionType::None;
    float TimerInSec = 0;
    bool MissionCompleted = false;
    bool NightMode = false;
    float ScoreMultiplier = 0;
    int GameMode = 0;
    float xp_fill_value = 0;
    std::string PreviousScreenForFreeCash = "MainMenuScene";
    float TargetDistanceInKM = 0;
    std::vector<float> CheckPointsAt;
    int TimeIncrementOnCheckPoint = 0;
    int OvertakesRequired = 0;
    int MaxCombo = 0;
    int CurrentLevelNo = 0;

    void on_create() override;

    static void describe(engine::TypeBuilder<OverAllGameManager>& type);
};

} // namespace game
