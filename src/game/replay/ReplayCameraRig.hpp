#pragma once

#include "engine/core/World.hpp"

#include <vector>

namespace game {

// Carries the replay cameras along the road with the car being watched: the
// rig stays on the road's centre line at the first active target's distance,
// so a camera beside the road or above it keeps the car in view. The cameras
// themselves are children, free to be turned and zoomed.
class ReplayCameraRig : public engine::Component {
    ENGINE_COMPONENT(ReplayCameraRig)
public:
    std::vector<engine::Handle<engine::GameObject>> targets;

    void on_late_update() override;
};

} // namespace game
