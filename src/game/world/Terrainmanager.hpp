#pragma once

#include "engine/core/World.hpp"

#include <vector>

namespace game {

// Keeps the road endless: lays 400 m segments of the chosen map ahead of the
// player and removes the oldest behind, and switches on the weather effect.
class Terrainmanager : public engine::Component {
    ENGINE_COMPONENT(Terrainmanager)
public:
    std::vector<engine::Template> TerrainTemplates;
    engine::Handle<engine::GameObject> Parent;
    std::vector<engine::Handle<engine::GameObject>> ParticlesSystems;

    void on_start() override;

    void spawnTerrain(int templateIndex);
    void CheckForNewTerrain();
    int RandomTemplateIndex();
    engine::Routine deleteTerrainRoutine();
    void deleteTerrain();

    static void describe(engine::TypeBuilder<Terrainmanager>& type);

private:
    int MapType = 0;
    engine::Handle<engine::GameObject> PlayerTrasform;
    int TerrainLength = 0;
    std::vector<engine::Handle<engine::GameObject>> ActiveTerrains;
};

} // namespace game
