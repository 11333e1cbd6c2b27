/*
 * Moves a traffic car along z once a frame and decides when it leaves the road. on_start draws a
 * whole-number pace whose sign is the direction; on_late_update applies it and then compares the
 * car with the player. Touching another car's "Trafficslow" trigger changes the pace of both. The
 * count NumberOfCarsInTrafic is shared with TrafficSpawner, which adds one for a car it places,
 * while RemoveFromTraffic takes one off.
 */
#include "game/world/TrafficMovement.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/physics/Collider.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"

#include <algorithm>
#include <cmath>

namespace game {

void TrafficMovement::on_start() {
    auto& random = world().random();
    // The same test on x by which TrafficSpawner turns a car round in mode 2, so pace and facing
    // agree.
    if (game_object().position().x < 0 && session().GameMode == 2) {
        ZSpeed = -random.range(35, 49);
    } else {
        ZSpeed = random.range(30, 49);
    }
    if (GameManager::GM) {
        PlayerTrasform = GameManager::GM->Player;
    }
}

void TrafficMovement::on_late_update() {
    auto* run = GameManager::GM.get();
    if (!run) {
        return;
    }
    auto& car = game_object();
    if (run->IsGameOver) {
        world().destroy(car);
        return;
    }
    const glm::vec3 p = car.position();
    const glm::vec3 target = p + glm::vec3(0.0f, 0.0f, static_cast<float>(ZSpeed) * 0.01f);
    // At ZSpeed 40 the target is 0.4 ahead. A frame of 0.01 s or longer goes all the way and one
    // of 0.005 s goes half; the cap at 1 keeps a long frame from overshooting.
    car.set_position(p + (target - p) * std::min(1.0f, time().delta_time * 100.0f));

    const glm::vec3 now = car.position();
    if (std::fabs(now.x) > 7.7f) {
        if (auto* animation = car.get_component<engine::AnimationController>()) {
            animation->set_enabled(true);
            animation->play("TrafficCar_reset");
        }
    }
    if (!PlayerTrasform) {
        return;
    }
    const glm::vec3 player = PlayerTrasform->position();
    if (now.z < player.z && glm::distance(now, player) > 15.0f) {
        RemoveFromTraffic();
        return;
    }
    // Cars are born the spawning distance ahead; only one that has pulled
    // away beyond it goes, so a slow player still has traffic in sight.
    if (run->_speed < static_cast<float>(ZSpeed + 10) &&
        now.z - player.z > run->SpawningDistanceFromPlayer + 10.0f) {
        RemoveFromTraffic();
    }
}

// The one caller has already found GameManager::GM set, so it is used here without a test.
void TrafficMovement::RemoveFromTraffic() {
    world().destroy(game_object());
    GameManager::GM->NumberOfCarsInTrafic -= 1;
}

void TrafficMovement::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Trafficslow")) {
        return;
    }
    auto* leader = other.game_object().get_component_in_parent<TrafficMovement>();
    if (!leader) {
        return;
    }
    show(BrakeLights, true);
    // Slower and faster along each car's own way: oncoming paces are negative.
    const int along = leader->ZSpeed < 0 ? -1 : 1;
    // Behind a leader at 40 this car goes to 37 and the leader to 43; at -40 they go to -37 and
    // -43. This car's pace has to be worked out first: after the next line it would come to 40
    // instead of 37.
    ZSpeed = leader->ZSpeed - 3 * along;
    leader->ZSpeed += 3 * along;
    start_routine(BrakeLightsRoutine());
}

engine::Routine TrafficMovement::BrakeLightsRoutine() {
    co_await engine::wait_seconds(1);
    TurnOffBrakeLights();
}

void TrafficMovement::TurnOffBrakeLights() {
    show(BrakeLights, false);
}

void TrafficMovement::describe(engine::TypeBuilder<TrafficMovement>& type) {
    type.method("TurnOffBrakeLights", &TrafficMovement::TurnOffBrakeLights)
        .field("ZSpeed", &TrafficMovement::ZSpeed)
        .field("BrakeLights", &TrafficMovement::BrakeLights)
        .property("position",
                  [](const TrafficMovement& self) { return self.game_object().position(); });
}

} // namespace game
