/*
 * Makes a traffic car shift sideways once as the player comes near. Each frame it first moves by
 * turnvalue, as set the frame before; then, once the player is close enough and no neighbour
 * blocks it, it picks a side and a target x, and steers until the target is reached. Finish then
 * straightens the car and disables the component.
 */
#include "game/world/ChangeLane.hpp"

#include "engine/animation/AnimationController.hpp"
#include "game/core/GameManager.hpp"

#include <cmath>

namespace game {

// Shared by every ChangeLane: while it is set no other car starts a turn. Finish leaves it set,
// and the on_start of any car clears it.
engine::ClassValue<bool> ChangeLane::takeTurn{engine::ResetAt::scene_load, false};

namespace {
glm::quat yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}
} // namespace

void ChangeLane::on_start() {
    auto& random = world().random();
    turn_Rotation = static_cast<float>(random.range(4, 7));
    PlayerDistanceThreshold = random.range(80, 99);
    OtherTrafficDistanceThreshold = 20;
    turnvalue = 0;
    takeTurn = false;
    Current_XPosition = game_object().position().x;
    if (GameManager::GM) {
        PlayerTrasform = GameManager::GM->Player;
    }
}

void ChangeLane::on_update() {
    auto& car = game_object();
    car.translate(car.right() * (turnvalue * time().delta_time * 2.0f));
    if (!PlayerTrasform) {
        return;
    }
    const float ahead = car.position().z - PlayerTrasform->position().z;
    // A car level with or behind the player also passes the distance test, as ahead is then zero
    // or negative. The traffic scan comes last, so it is skipped when the cheaper tests fail.
    if (ahead < static_cast<float>(PlayerDistanceThreshold) && !takeTurn && NoNearTraffic()) {
        turnDirection = GetTurnDirection();
        takeTurn = true;
    }
    if (!takeTurn) {
        return;
    }
    const float x = car.position().x;
    if (turnDirection == "left") {
        if (Target_XPosition < x) {
            Indicate("LeftTurn");
            // The yaw is set outright rather than added, so it does not build up over the frames
            // of the turn.
            car.set_rotation(yaw(-turn_Rotation));
            turnvalue = -world().random().range(1.1f, 1.6f);
            return;
        }
        Finish();
    } else if (turnDirection == "right") {
        if (Target_XPosition > x) {
            Indicate("RightTurn");
            car.set_rotation(yaw(turn_Rotation));
            turnvalue = world().random().range(1.1f, 1.6f);
            return;
        }
        Finish();
    }
}

void ChangeLane::Finish() {
    Indicate("NoTurn");
    // The w component comes first in this constructor, so this is the identity rotation, with no
    // yaw left.
    game_object().set_rotation(glm::quat(1, 0, 0, 0));
    turnvalue = 0;
    set_enabled(false);
}

void ChangeLane::Indicate(const char* state) {
    if (IndicatorAnimator) {
        IndicatorAnimator->play(state);
    }
}

bool ChangeLane::NoNearTraffic() {
    const glm::vec3 own = game_object().position();
    for (auto* other : world().find_all_with_tag("Traffic")) {
        const glm::vec3 p = other->position();
        const float along = std::fabs(own.z - p.z);
        const float across = std::fabs(own.x - p.x);
        // The lower bound leaves out cars in the same lane, and this car itself at 0 across. The
        // side is not chosen yet, so both are checked: a car 12 along and 5 across blocks the
        // change on either side.
        if (along < static_cast<float>(OtherTrafficDistanceThreshold) && across >= 1.5f &&
            across <= 9.0f) {
            return false;
        }
    }
    return true;
}

std::string ChangeLane::GetTurnDirection() {
    const float x0 = Current_XPosition;
    std::string direction;
    if (x0 <= -7.5f) {
        direction = "right";
    } else if (x0 >= 7.5f) {
        direction = "left";
    } else {
        direction = world().random().range(0, 1) == 1 ? "left" : "right";
    }
    // The target is measured from the x stored at the start: 2.5 leads to -2.5 or 7.5, while -7.5
    // is forced right, to -2.5.
    Target_XPosition = direction == "left" ? x0 - 5.0f : x0 + 5.0f;
    return direction;
}

void ChangeLane::describe(engine::TypeBuilder<ChangeLane>& type) {
    type.field("Current_XPosition", &ChangeLane::Current_XPosition)
        .field("Target_XPosition", &ChangeLane::Target_XPosition)
        .field("turnDirection", &ChangeLane::turnDirection)
        .field("turnvalue", &ChangeLane::turnvalue)
        .field("turn_Rotation", &ChangeLane::turn_Rotation)
        .field("PlayerDistanceThreshold", &ChangeLane::PlayerDistanceThreshold)
        .property("takeTurn", [](const ChangeLane&) { return takeTurn.value(); })
        .property("enabled", [](const ChangeLane& self) { return self.enabled(); });
}

} // namespace game
