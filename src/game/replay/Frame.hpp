#pragma once

#include "engine/core/GameObject.hpp"
#include "game/replay/AnimationRecord.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

namespace game {

// One snapshot of one object: its world pose, local scale and the values of
// its animation parameters, in their declared order.
class Frame {
public:
    Frame(engine::Handle<engine::GameObject> object, glm::vec3 position, glm::quat rotation,
          glm::vec3 scale, std::vector<AnimationRecord> records)
        : pos(position), Scale(scale), rot(rotation), sceneObject(std::move(object)),
          animation_records(std::move(records)) {}

    const glm::vec3& Position() const { return pos; }
    const glm::vec3& Scale_() const { return Scale; }
    const engine::Handle<engine::GameObject>& SceneObject() const { return sceneObject; }
    const glm::quat& Rotation() const { return rot; }
    const std::vector<AnimationRecord>& Animation_Records() const { return animation_records; }
    // False for the ticks after its object left the run: a replay then
    // leaves it out of the picture.
    bool Shown() const { return shown; }
    Frame hidden() const {
        Frame copy = *this;
        copy.shown = false;
        return copy;
    }

private:
    glm::vec3 pos;
    glm::vec3 Scale;
    glm::quat rot;
    engine::Handle<engine::GameObject> sceneObject;
    std::vector<AnimationRecord> animation_records;
    bool shown = true;
};

} // namespace game
