#pragma once

#include "engine/animation/AnimationClip.hpp"
#include "engine/core/Handle.hpp"

#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class GameObject;
class Graphic;
class MeshRenderer;

// One clip tied to the objects it moves: each track's target found once by
// its path, with the drawn parts below it, so that sampling a frame walks
// handles and allocates nothing. A copy starts unbound: a copied pop-up must
// move its own objects, never the original's.
class ClipBinding {
public:
    ClipBinding() = default;
    ClipBinding(const ClipBinding&) {}
    ClipBinding& operator=(const ClipBinding&) = delete;
    ClipBinding(ClipBinding&&) noexcept = default;
    ClipBinding& operator=(ClipBinding&&) noexcept = default;

    bool bound() const { return bound_; }
    // A path that leads nowhere is logged and its track left out.
    void bind(const AnimationClip& clip, GameObject& root);
    // Remembers what the targets look like now, the base of relative tracks.
    void begin(const AnimationClip& clip);
    void apply(const AnimationClip& clip, float seconds, bool ended);
    // Shows whatever the clip's blinks had hidden.
    void rest_blinks(const AnimationClip& clip);

private:
    struct Target {
        Handle<GameObject> object;
        std::vector<Handle<MeshRenderer>> meshes;
        std::vector<Handle<Graphic>> graphics;
        // Colours of meshes then graphics when the state began.
        std::vector<glm::vec4> entry_colours;
        glm::vec3 entry{0.0f};
        bool widget = false;
    };

    void write(const AnimationTrack& track, Target& target, glm::vec4 value);
    void write_colours(const AnimationTrack& track, Target& target, glm::vec4 value);

    std::vector<Target> targets_;
    bool bound_ = false;
};

} // namespace engine
