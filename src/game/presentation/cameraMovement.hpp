#pragma once

#include "engine/core/World.hpp"

namespace game {

// The chase camera of a run: on the road's centre line behind and above the
// car, pulled back while boosting, drifting past the wreck after a crash.
// While it drifts it turns to keep the wreck in the picture, and the crash
// gives it a short shake; the scene's own orientation comes back when the run
// goes on.
class cameraMovement : public engine::Component {
    ENGINE_COMPONENT(cameraMovement)
public:
    // The run's crash view; each scene load resets both.
    static engine::ClassValue<bool> lookToPlayer;
    static engine::ClassValue<bool> ReduceLive;

    engine::Handle<engine::GameObject> PlayerTrasform;
    float Cam_Player_Distance = 17.5f;
    float height = 7.0f;

    void on_start() override;
    void on_late_update() override;

    static void describe(engine::TypeBuilder<cameraMovement>& type);

private:
    // Where the drift puts the camera, before the shake is added on top.
    glm::vec3 restPosition{0.0f};
    glm::quat sceneRotation{1, 0, 0, 0};
    float shakeSeconds = 0;
    bool inCrashView = false;

    void Reset();
    void FrameTheWreck(const glm::vec3& wreck, float dt);
    glm::vec3 Shake(float dt);
};

} // namespace game
