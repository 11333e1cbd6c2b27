/*
 * Keeps a queue of pickups ahead of the player. on_start takes the player from the GameManager
 * singleton and sets up a repeating call; each call places one pickup and starts a routine that
 * takes one entry off the front of the queue 30 s later. All these waits are equally long, so the
 * first placed is the first due, and a routine needs no reference to the pickup it removes.
 */
#include "game/world/PickUpsSpawner.hpp"

#include "engine/core/Log.hpp"
#include "game/core/GameManager.hpp"

namespace game {

void PickUpsSpawner::on_start() {
    ActivePickup.clear();
    DistanceFromPlayer = 200;
    auto* run = GameManager::GM.get();
    if (!run || !run->Player) {
        engine::log_warning("PLayerNot Available");
        return;
    }
    Player = run->Player;
    // The string is the name under which describe registers the method, so the two have to match.
    invoke_repeating("CheckForNewPickup", 3, 10);
}

void PickUpsSpawner::CheckForNewPickup() {
    const auto* run = GameManager::GM.get();
    if (!run || run->IsGameOver) {
        return;
    }
    spawnPickup(RandomTemplateIndex());
    start_routine(deletePickupRoutine());
}

int PickUpsSpawner::RandomTemplateIndex() {
    // With one template or none the index is 0 and no random number is drawn; for an empty list
    // the bounds check in spawnPickup then refuses it.
    if (Pickups.size() >= 2) {
        return world().random().range(0, static_cast<int>(Pickups.size()) - 1);
    }
    return 0;
}

float PickUpsSpawner::RandomXPosition() {
    return world().random().range(-8.5f, 8.5f);
}

void PickUpsSpawner::spawnPickup(int templateIndex) {
    const float x = RandomXPosition();
    const auto index = static_cast<std::size_t>(templateIndex);
    if (templateIndex < 0 || index >= Pickups.size() || !Player) {
        return;
    }
    // A player at z 50 gets the pickup at z 250.
    const float z = Player->position().z + static_cast<float>(DistanceFromPlayer);
    auto& pickup =
        world().instantiate(Pickups[index], {x, 1.0f, z}, glm::quat(1, 0, 0, 0), Parent.get());
    ActivePickup.push_back(pickup.handle());
}

engine::Routine PickUpsSpawner::deletePickupRoutine() {
    co_await engine::wait_seconds(30);
    deletePickup();
}

void PickUpsSpawner::deletePickup() {
    if (ActivePickup.empty()) {
        return;
    }
    // Already gone when the player collected it; only the entry is left to drop.
    if (auto* oldest = ActivePickup.front().get()) {
        world().destroy(*oldest);
    }
    ActivePickup.erase(ActivePickup.begin());
}

void PickUpsSpawner::describe(engine::TypeBuilder<PickUpsSpawner>& type) {
    type.method("CheckForNewPickup", &PickUpsSpawner::CheckForNewPickup)
        .method("deletePickup", &PickUpsSpawner::deletePickup)
        .field("Player", &PickUpsSpawner::Player)
        .field("DistanceFromPlayer", &PickUpsSpawner::DistanceFromPlayer)
        .property(
            "ActivePickup",
            [](const PickUpsSpawner& self) { return static_cast<int>(self.ActivePickup.size()); })
        .property("LivePickups", [](const PickUpsSpawner& self) {
            // Counts the entries whose object still exists, so it can be lower than ActivePickup,
            // which includes the collected ones.
            int live = 0;
            for (const auto& pickup : self.ActivePickup) {
                live += pickup && !pickup->is_destroyed() ? 1 : 0;
            }
            return live;
        });
}

} // namespace game
