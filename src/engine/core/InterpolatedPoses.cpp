/*
 * Shows moving objects between two ticks for the length of one draw. The constructor saves the
 * pose of each object it is about to move and writes a blend in its place; the destructor writes
 * the saved poses back. The next tick must wait until the instance is gone, or the rules would
 * start from blended poses.
 */
#include "engine/core/InterpolatedPoses.hpp"

#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

LocalPose InterpolatedPoses::blend(const LocalPose& from, const LocalPose& to, float fraction) {
    return {glm::mix(from.position, to.position, fraction),
            glm::slerp(from.rotation, to.rotation, fraction),
            glm::mix(from.scale, to.scale, fraction)};
}

bool InterpolatedPoses::is_placement(const LocalPose& from, const LocalPose& to) {
    if (glm::length(to.position - from.position) > placement_distance) {
        return true;
    }
    // The angle between two unit quaternions, either way round.
    const float cosine = std::min(1.0f, std::fabs(glm::dot(from.rotation, to.rotation)));
    // The dot product is the cosine of half the turn, hence the doubling: a 60 degree turn gives
    // about 1.05, just over the limit of 1.
    return 2.0f * std::acos(cosine) > placement_angle;
}

InterpolatedPoses::InterpolatedPoses(World& world, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction >= 1.0f) {
        return;
    }
    for (GameObject* object : world.objects()) {
        const auto& start = object->pose_at_tick_start();
        if (!start || !object->active_in_hierarchy()) {
            continue;
        }
        const LocalPose now = object->local_pose();
        const bool still = start->position == now.position && start->rotation == now.rotation &&
                           start->scale == now.scale;
        if (still || is_placement(*start, now)) {
            continue;
        }
        // Saved before the pose is overwritten, and held by shared pointer so that the destructor
        // still has an object to write to.
        saved_.push_back({object->shared_from_this(), now});
        object->set_local_pose(blend(*start, now, fraction));
    }
}

InterpolatedPoses::~InterpolatedPoses() {
    for (const auto& saved : saved_) {
        saved.object->set_local_pose(saved.pose);
    }
}

} // namespace engine
