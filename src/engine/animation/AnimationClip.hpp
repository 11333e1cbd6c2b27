#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace engine {

// What a track writes into its target. Visible switches the drawn parts (mesh
// renderers, widgets' graphics) of the target and everything below it, and
// leaves colliders and scripts alone; Active switches the object itself.
// Colour (its red, green and blue) and Alpha reach the same drawn parts as
// Visible. Position, Rotation (Euler degrees) and Scale are local; a widget's
// position is its anchored position.
enum class TrackProperty { Position, Rotation, Scale, Active, Visible, Colour, Alpha };

// How keys relate to the value the target had when the state began: Absolute
// keys are the values; Offset keys are added to it (multiplied for scale and
// alpha), so a rise starts wherever the pop-up was put; Settle keys run 0..1
// from that value to the same value brought inside `range`, so a car that
// drifted off the road glides back and one on it stays where it is.
enum class TrackMode { Absolute, Offset, Settle };

enum class Easing { Linear, Step, Smooth };

namespace axis {
constexpr unsigned x = 1, y = 2, z = 4, all = 7;
} // namespace axis

struct Keyframe {
    float time = 0.0f; // seconds into the state
    glm::vec4 value{0.0f};
};

struct AnimationTrack {
    // Names of children from the animated object down, "/" between them;
    // empty is the object itself.
    std::string path;
    TrackProperty property = TrackProperty::Visible;
    TrackMode mode = TrackMode::Absolute;
    Easing easing = Easing::Linear;
    unsigned axes = axis::all;
    std::vector<Keyframe> keys;
    // A blink alternates 1 and 0 `blink_rate` times a second, shown for the
    // first `blink_duty` of each period; 0 plays the keys instead.
    float blink_rate = 0.0f;
    float blink_duty = 0.5f;
    glm::vec2 range{0.0f};

    static AnimationTrack keyed(std::string path, TrackProperty property,
                                std::vector<Keyframe> keys, TrackMode mode = TrackMode::Absolute);
    static AnimationTrack constant(std::string path, TrackProperty property, glm::vec4 value);
    static AnimationTrack blink(std::string path, float rate, float duty = 0.5f,
                                TrackProperty property = TrackProperty::Visible);
    // Brings the chosen axes of the position inside [low, high] in `seconds`.
    static AnimationTrack settle(std::string path, unsigned axes, float low, float high,
                                 float seconds);
    AnimationTrack& only(unsigned chosen_axes) {
        axes = chosen_axes;
        return *this;
    }
    AnimationTrack& eased(Easing how) {
        easing = how;
        return *this;
    }

    bool is_blink() const { return blink_rate > 0.0f; }
    // The track's value at `seconds` into its state. A blink that is over
    // (`ended`) rests shown, so a switched-off blink never leaves a car unseen.
    glm::vec4 sample(float seconds, bool ended = false) const;
};

// The look of one animation state: tracks sampled at the state's time.
struct AnimationClip {
    std::vector<AnimationTrack> tracks;

    AnimationClip() = default;
    AnimationClip(std::initializer_list<AnimationTrack> list);
    AnimationClip& add(AnimationTrack track);
    bool empty() const { return tracks.empty(); }
};

const char* track_property_name(TrackProperty property);

} // namespace engine
