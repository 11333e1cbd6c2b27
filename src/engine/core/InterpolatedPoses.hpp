#pragma once

#include "engine/core/GameObject.hpp"

#include <memory>
#include <vector>

namespace engine {

class World;

// For as long as it lives (one draw), every object that lived through the
// last tick stands the given fraction of the way from where that tick found
// it to where it left it, so motion reads smoothly on a display faster or
// slower than the rules. It puts the ticks' own poses back exactly when it
// goes. An object the tick made, woke or moved under another parent is drawn
// where it is; so is one that moved further than any driving does in a tick
// (a placement, such as a reset or a road segment moved ahead), or that
// turned further than a blend can tell the way of.
class InterpolatedPoses {
public:
    static constexpr float placement_distance = 5.0f; // 1080 km/h for one tick
    static constexpr float placement_angle = 1.0f;    // radians, about 57 degrees

    InterpolatedPoses(World& world, float fraction);
    ~InterpolatedPoses();
    InterpolatedPoses(const InterpolatedPoses&) = delete;
    InterpolatedPoses& operator=(const InterpolatedPoses&) = delete;

    // Where an object stands at that fraction between its two poses.
    static LocalPose blend(const LocalPose& from, const LocalPose& to, float fraction);
    static bool is_placement(const LocalPose& from, const LocalPose& to);

private:
    struct Saved {
        std::shared_ptr<GameObject> object;
        LocalPose pose;
    };
    std::vector<Saved> saved_;
};

} // namespace engine
