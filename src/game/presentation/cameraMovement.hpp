#pragma once

#include "engine/core/World.hpp"

namespace game {

// The chase camera of a run: on the road's centre line behind and above the
// car, pulled back while boosting, drifting past the wreck after a crash.
class cameraMovement : public engine::Component {
    ENGINE_COMPONENT(cameraMovement)
public:
    static bool lookToPlayer;
    static bool ReduceLive;

    engine::Handle<engine::GameObject> PlayerTrasform;
    float Cam_Player_Distance = 17.5f;
    float height = 7.0f;

    void on_start() override;
    void on_late_update() override;

    static void describe(engine::TypeBuilder<cameraMovement>& type);

private:
    void Reset();
};

} // namespace game
