/*
 * Builds the road from equal segments laid end to end along z. EndPoint, kept in GameManager, is
 * the z at which the next segment goes: spawnTerrain places one there and moves it on by
 * TerrainLength. on_start resets it and lays two segments; after that a check ten times a second
 * adds a segment when the player comes into a window before the end, and the oldest goes a second
 * later. GameManager and the session must exist, with the map and weather chosen, before on_start
 * runs.
 */
#include "game/world/Terrainmanager.hpp"

#include "engine/core/Log.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"

namespace game {

void Terrainmanager::on_start() {
    auto& run = *GameManager::GM;
    auto& session = *OverAllGameManager::OA_GM;
    run.EndPoint = 0;
    ActiveTerrains.clear();
    TerrainLength = 400;
    PlayerTrasform = run.Player;
    // Each map has four templates in a row: MapIndex 1 starts at 0, MapIndex 2 at 4.
    MapType = session.MapIndex * 4 - 4;

    const int draw = world().random().range(0, 9);
    if (draw < 4 || session.WeatherIndex == 2) {
        // A negative WeatherIndex turns into a huge size_t, so the one bounds test below refuses
        // it as well.
        const auto weather = static_cast<std::size_t>(session.WeatherIndex);
        if (weather < ParticlesSystems.size() && ParticlesSystems[weather]) {
            ParticlesSystems[weather]->set_active(true);
        }
    }

    spawnTerrain(MapType);
    spawnTerrain(MapType);
    invoke_repeating("CheckForNewTerrain", 3.0, 0.1);
}

void Terrainmanager::spawnTerrain(int templateIndex) {
    if (templateIndex < 0 || templateIndex >= static_cast<int>(TerrainTemplates.size())) {
        engine::log_error("Terrainmanager: there is no road template {}", templateIndex);
        return;
    }
    auto& run = *GameManager::GM;
    auto& segment = world().instantiate(TerrainTemplates[static_cast<std::size_t>(templateIndex)],
                                        {0.0f, 0.0f, static_cast<float>(run.EndPoint)},
                                        glm::quat(1, 0, 0, 0), Parent.get());
    run.EndPoint += TerrainLength;
    ActiveTerrains.push_back(segment.handle());
}

void Terrainmanager::CheckForNewTerrain() {
    auto& run = *GameManager::GM;
    if (run.IsGameOver || !PlayerTrasform) {
        return;
    }
    const float z = PlayerTrasform->position().z;
    // The two first segments put EndPoint at 800, so the window is z 420 to 460. Spawning moves
    // EndPoint to 1200 and the window to 820 to 860, so further checks in the same stretch add
    // nothing.
    if (z >= static_cast<float>(run.EndPoint - 380) &&
        z <= static_cast<float>(run.EndPoint - 340)) {
        spawnTerrain(RandomTemplateIndex());
        start_routine(deleteTerrainRoutine());
    }
}

int Terrainmanager::RandomTemplateIndex() {
    if (TerrainTemplates.size() < 2) {
        return 0;
    }
    return world().random().range(MapType, MapType + 3);
}

engine::Routine Terrainmanager::deleteTerrainRoutine() {
    co_await engine::wait_seconds(1);
    deleteTerrain();
}

void Terrainmanager::deleteTerrain() {
    if (ActiveTerrains.empty()) {
        return;
    }
    if (auto* oldest = ActiveTerrains.front().get()) {
        world().destroy(*oldest);
    }
    ActiveTerrains.erase(ActiveTerrains.begin());
}

void Terrainmanager::describe(engine::TypeBuilder<Terrainmanager>& type) {
    type.method("CheckForNewTerrain", &Terrainmanager::CheckForNewTerrain)
        .method("deleteTerrain", &Terrainmanager::deleteTerrain)
        .method("spawnTerrain", &Terrainmanager::spawnTerrain)
        .field("ParticlesSystems", &Terrainmanager::ParticlesSystems)
        .field("MapType", &Terrainmanager::MapType)
        .field("TerrainLength", &Terrainmanager::TerrainLength)
        .field("ActiveTerrains", &Terrainmanager::ActiveTerrains);
}

} // namespace game
