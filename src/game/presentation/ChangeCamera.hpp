#pragma once

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

#include <vector>

namespace game {

// Cycles a set of three cameras with a camera button.
class ChangeCamera : public engine::Component {
    ENGINE_COMPONENT(ChangeCamera)
public:
    std::vector<engine::Handle<engine::Camera>> cams;

    void on_start() override { activeCamIndex = 0; }

    void ChangeCam();
    void ChangeCameraToIndex(int camIndex);

    static void describe(engine::TypeBuilder<ChangeCamera>& type);

private:
    int activeCamIndex = 0;
};

} // namespace game
