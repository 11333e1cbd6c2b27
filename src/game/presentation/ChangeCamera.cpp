/*
 * Steps an index through the camera list and enables the matching camera while disabling the
 * others among the first three.
 */
#include "game/presentation/ChangeCamera.hpp"

namespace game {

void ChangeCamera::ChangeCam() {
    activeCamIndex += 1;
    // With three cameras, 2 steps to 3 and wraps to 0.
    if (activeCamIndex >= static_cast<int>(cams.size())) {
        activeCamIndex = 0;
    }
    ChangeCameraToIndex(activeCamIndex);
}

// Leaves activeCamIndex alone, so a direct choice does not change where ChangeCam continues.
void ChangeCamera::ChangeCameraToIndex(int camIndex) {
    if (camIndex < 0 || camIndex > 2) {
        return;
    }
    for (int i = 0; i < 3 && i < static_cast<int>(cams.size()); ++i) {
        if (auto* camera = cams[static_cast<std::size_t>(i)].get()) {
            camera->set_enabled(i == camIndex);
        }
    }
}

void ChangeCamera::describe(engine::TypeBuilder<ChangeCamera>& type) {
    type.method("ChangeCam", &ChangeCamera::ChangeCam)
        .method("ChangeCameraToIndex", &ChangeCamera::ChangeCameraToIndex)
        .field("activeCamIndex", &ChangeCamera::activeCamIndex);
}

} // namespace game
