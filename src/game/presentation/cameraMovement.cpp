#include "game/presentation/cameraMovement.hpp"

#include "game/core/GameManager.hpp"

#include <algorithm>

namespace game {
namespace {

glm::vec3 lerp(const glm::vec3& from, const glm::vec3& to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

} // namespace

bool cameraMovement::lookToPlayer = false;
bool cameraMovement::ReduceLive = false;

void cameraMovement::on_start() {
    Reset();
}

void cameraMovement::Reset() {
    ReduceLive = false;
    lookToPlayer = false;
    PlayerTrasform =
        GameManager::GM ? GameManager::GM->Player : engine::Handle<engine::GameObject>{};
}

void cameraMovement::on_late_update() {
    auto& camera = game_object();
    const float dt = time().delta_time;
    if (PlayerTrasform) {
        const float car_z = PlayerTrasform->position().z;
        const glm::vec3 current = camera.position();
        if (lookToPlayer) {
            camera.set_position(lerp(current, {0.0f, current.y, car_z + 30.0f}, dt));
        } else {
            camera.set_position(
                lerp(current, {0.0f, height, car_z - Cam_Player_Distance}, dt * 10000000.0f));
        }
    }
    if (auto* run = GameManager::GM.get()) {
        if (run->NOS && run->NOS_Available >= 0) {
            if (Cam_Player_Distance < 18) {
                Cam_Player_Distance += 0.02f;
            }
        } else if (Cam_Player_Distance > 17) {
            Cam_Player_Distance -= 0.02f;
        }
    }
    if (ReduceLive) {
        Reset();
    }
}

void cameraMovement::describe(engine::TypeBuilder<cameraMovement>& type) {
    type.field("Cam_Player_Distance", &cameraMovement::Cam_Player_Distance)
        .field("height", &cameraMovement::height)
        .field("PlayerTrasform", &cameraMovement::PlayerTrasform)
        .property("lookToPlayer", [](const cameraMovement&) { return lookToPlayer; })
        .property("ReduceLive", [](const cameraMovement&) { return ReduceLive; });
}

} // namespace game
