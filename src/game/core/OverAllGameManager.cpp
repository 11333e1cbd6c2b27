/*
 * Publishes one settings component through a static handle and registers its fields by name with
 * the engine. The first instance to be created claims the handle and is kept alive across scene
 * loads; one created while the handle is still set destroys its own object. session() in
 * Services.cpp reads this handle, so it works only once a scene holding the component has been
 * created.
 */
#include "game/core/OverAllGameManager.hpp"

namespace game {

engine::ClassHandle<OverAllGameManager> OverAllGameManager::OA_GM{engine::ResetAt::world_made};

void OverAllGameManager::on_create() {
    if (OA_GM) {
        // A later copy (the first scene entered again) gives way to the live one.
        world().destroy(game_object());
        // Leaving before the assignment below keeps OA_GM on the first instance, so the choices
        // already made there are not replaced by this copy's defaults.
        return;
    }
    OA_GM = engine::handle_of(*this);
    world().keep_alive(game_object());
}

void OverAllGameManager::describe(engine::TypeBuilder<OverAllGameManager>& type) {
    type.field("ControlType_obj", &OverAllGameManager::ControlType_obj)
        .field("MapIndex", &OverAllGameManager::MapIndex)
        .field("WeatherIndex", &OverAllGameManager::WeatherIndex)
        .field("CarIndex", &OverAllGameManager::CarIndex)
        .field("_MissionType", &OverAllGameManager::_MissionType)
        .field("TimerInSec", &OverAllGameManager::TimerInSec)
        .field("MissionCompleted", &OverAllGameManager::MissionCompleted)
        .field("NightMode", &OverAllGameManager::NightMode)
        .field("ScoreMultiplier", &OverAllGameManager::ScoreMultiplier)
        .field("GameMode", &OverAllGameManager::GameMode)
        .field("xp_fill_value", &OverAllGameManager::xp_fill_value)
        .field("PreviousScreenForFreeCash", &OverAllGameManager::PreviousScreenForFreeCash)
        .field("TargetDistanceInKM", &OverAllGameManager::TargetDistanceInKM)
        .field("CheckPointsAt", &OverAllGameManager::CheckPointsAt)
        .field("TimeIncrementOnCheckPoint", &OverAllGameManager::TimeIncrementOnCheckPoint)
        .field("OvertakesRequired", &OverAllGameManager::OvertakesRequired)
        .field("MaxCombo", &OverAllGameManager::MaxCombo)
        .field("CurrentLevelNo", &OverAllGameManager::CurrentLevelNo);
}

} // namespace game
