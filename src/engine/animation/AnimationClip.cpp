/*
 * Builds keyframed and blinking animation tracks and works out their value at a given time in
 * seconds. keyed() and AnimationClip::add() put the keys in time order, which sample() relies on
 * to find the two keys around a moment. Tracks made by blink() carry no keys and are computed from
 * their rate and duty.
 */
#include "engine/animation/AnimationClip.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

void sort_keys(std::vector<Keyframe>& keys) {
    // Stable, so keys with equal times keep their given order. Two keys at the same time in
    // mid-track make a jump, and from that time on the second one counts.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float eased_fraction(float fraction, Easing easing) {
    switch (easing) {
    case Easing::Step:
        return 0.0f;
    case Easing::Smooth:
        // Starts and ends with zero slope: a fraction of 0.25 becomes 0.15625, while 0.5 stays
        // 0.5.
        return fraction * fraction * (3.0f - 2.0f * fraction);
    case Easing::Linear:
        break;
    }
    return fraction;
}

} // namespace

AnimationTrack AnimationTrack::keyed(std::string path, TrackProperty property,
                                     std::vector<Keyframe> keys, TrackMode mode) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    track.mode = mode;
    track.keys = std::move(keys);
    sort_keys(track.keys);
    return track;
}

AnimationTrack AnimationTrack::constant(std::string path, TrackProperty property, glm::vec4 value) {
    return keyed(std::move(path), property, {{0.0f, value}});
}

AnimationTrack AnimationTrack::blink(std::string path, float rate, float duty,
                                     TrackProperty property) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    track.blink_rate = rate;
    track.blink_duty = duty;
    return track;
}

AnimationTrack AnimationTrack::settle(std::string path, unsigned axes, float low, float high,
                                      float seconds) {
    auto track = keyed(std::move(path), TrackProperty::Position,
                       {{0.0f, glm::vec4(0.0f)}, {seconds, glm::vec4(1.0f)}}, TrackMode::Settle);
    track.axes = axes;
    // The bounds may come in either order: 5 and 2 are stored as 2 and 5. The keys themselves only
    // run from 0 to 1.
    track.range = {std::min(low, high), std::max(low, high)};
    track.easing = Easing::Smooth;
    return track;
}

glm::vec4 AnimationTrack::sample(float seconds, bool ended) const {
    if (is_blink()) {
        if (ended || !std::isfinite(seconds)) {
            return glm::vec4(1.0f);
        }
        const float phase = seconds * blink_rate;
        // With rate 2 and duty 0.5, 1.1 seconds gives phase 2.2 and a value of 1, and 1.3 seconds
        // gives 2.6 and 0.
        return glm::vec4(phase - std::floor(phase) < blink_duty ? 1.0f : 0.0f);
    }
    if (keys.empty()) {
        return glm::vec4(0.0f);
    }
    // Written as a negation so that a NaN time also takes the first key instead of spreading
    // through the interpolation.
    if (!(seconds > keys.front().time)) {
        return keys.front().value;
    }
    if (seconds >= keys.back().time) {
        return keys.back().value;
    }
    // Few keys per track: a walk is cheaper than a search.
    std::size_t next = 1;
    // The two returns above leave a time strictly between the first and last key, so the walk
    // stops in range and the division below never has a zero divisor.
    while (keys[next].time <= seconds) {
        ++next;
    }
    const Keyframe& a = keys[next - 1];
    const Keyframe& b = keys[next];
    const float fraction = (seconds - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * eased_fraction(fraction, easing);
}

AnimationClip::AnimationClip(std::initializer_list<AnimationTrack> list) {
    for (const auto& track : list) {
        add(track);
    }
}

AnimationClip& AnimationClip::add(AnimationTrack track) {
    // Sorted again here because a track's keys can be filled in without going through keyed().
    sort_keys(track.keys);
    tracks.push_back(std::move(track));
    return *this;
}

const char* track_property_name(TrackProperty property) {
    switch (property) {
    case TrackProperty::Position:
        return "position";
    case TrackProperty::Rotation:
        return "rotation";
    case TrackProperty::Scale:
        return "scale";
    case TrackProperty::Active:
        return "active";
    case TrackProperty::Visible:
        return "visible";
    case TrackProperty::Colour:
        return "colour";
    case TrackProperty::Alpha:
        return "alpha";
    }
    return "?";
}

} // namespace engine
