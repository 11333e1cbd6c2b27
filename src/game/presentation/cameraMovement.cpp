#include "game/presentation/cameraMovement.hpp"

#include "game/core/GameManager.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {
namespace {

// The crash shake: a few centimetres of jolt that dies out in under half a
// second, at rates no camera motion of the run has.
constexpr float shake_length = 0.45f;
constexpr float shake_size = 0.35f;
// How quickly the crash view turns towards the wreck, per second.
constexpr float aim_rate = 6.0f;
// The aim point sits this far above the wreck's base, on its body.
constexpr float wreck_centre_height = 0.8f;

glm::vec3 lerp(const glm::vec3& from, const glm::vec3& to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

} // namespace

engine::ClassValue<bool> cameraMovement::lookToPlayer{engine::ResetAt::scene_load, false};
engine::ClassValue<bool> cameraMovement::ReduceLive{engine::ResetAt::scene_load, false};

void cameraMovement::on_start() {
    sceneRotation = game_object().rotation();
    restPosition = game_object().position();
    Reset();
}

void cameraMovement::Reset() {
    ReduceLive = false;
    lookToPlayer = false;
    PlayerTrasform =
        GameManager::GM ? GameManager::GM->Player : engine::Handle<engine::GameObject>{};
    if (inCrashView) {
        game_object().set_position(restPosition);
        game_object().set_rotation(sceneRotation);
    }
    inCrashView = false;
    shakeSeconds = 0;
}

void cameraMovement::on_late_update() {
    auto& camera = game_object();
    const float dt = time().delta_time;
    if (PlayerTrasform) {
        const glm::vec3 car = PlayerTrasform->position();
        if (lookToPlayer) {
            if (!inCrashView) {
                inCrashView = true;
                shakeSeconds = 0;
                restPosition = camera.position();
            }
            restPosition = lerp(restPosition, {0.0f, restPosition.y, car.z + 30.0f}, dt);
            FrameTheWreck(car, dt);
            camera.set_position(restPosition + Shake(dt));
        } else {
            if (inCrashView) {
                inCrashView = false;
                camera.set_rotation(sceneRotation);
            }
            camera.set_position(lerp(camera.position(), {0.0f, height, car.z - Cam_Player_Distance},
                                     dt * 10000000.0f));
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

// Turns the camera, a little more each frame, to look at the wreck.
void cameraMovement::FrameTheWreck(const glm::vec3& wreck, float dt) {
    const glm::vec3 to_wreck = wreck + glm::vec3(0, wreck_centre_height, 0) - restPosition;
    const glm::vec3 up(0, 1, 0);
    if (glm::length(glm::cross(to_wreck, up)) < 1e-3f) {
        return; // straight above or below it: keep the last aim
    }
    const glm::quat aim = glm::quatLookAtLH(glm::normalize(to_wreck), up);
    auto& camera = game_object();
    camera.set_rotation(glm::slerp(camera.rotation(), aim, std::min(1.0f, dt * aim_rate)));
}

glm::vec3 cameraMovement::Shake(float dt) {
    shakeSeconds += dt;
    const float left = 1.0f - std::min(shakeSeconds / shake_length, 1.0f);
    const float t = shakeSeconds;
    return shake_size * left * left *
           glm::vec3(std::sin(t * 61.0f), 0.6f * std::sin(t * 47.0f + 1.3f), 0.0f);
}

void cameraMovement::describe(engine::TypeBuilder<cameraMovement>& type) {
    type.field("Cam_Player_Distance", &cameraMovement::Cam_Player_Distance)
        .field("height", &cameraMovement::height)
        .field("PlayerTrasform", &cameraMovement::PlayerTrasform)
        .property("lookToPlayer", [](const cameraMovement&) { return lookToPlayer.value(); })
        .property("ReduceLive", [](const cameraMovement&) { return ReduceLive.value(); });
}

} // namespace game
