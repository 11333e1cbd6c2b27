/*
 * Resolves a clip's track paths to objects and writes sampled values into them. bind() finds the
 * targets, begin() records their present pose and colours, and apply() samples each track and
 * writes the result; they must run in that order, with the same clip. Targets and tracks are
 * matched by index, so the clip's track list must not change after binding. Handles are looked up
 * again at each use, and a target or part that has gone is skipped.
 */
#include "engine/animation/ClipBinding.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <string_view>

namespace engine {
namespace {

// Goes down one child per name. "body/lamp" looks up "body" and then "lamp" below it; an empty
// path gives the root, empty names as in "a//b" are passed over, and a missing child ends the walk
// with null.
GameObject* find_by_path(GameObject& root, std::string_view path) {
    GameObject* object = &root;
    while (object && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // Without the npos test, slash + 1 would wrap to 0 and the last name would be searched for
        // again one level further down.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!name.empty()) {
            object = object->find_child(name);
        }
    }
    return object;
}

bool reaches_drawn_parts(TrackProperty property) {
    return property == TrackProperty::Visible || property == TrackProperty::Colour ||
           property == TrackProperty::Alpha;
}

// Bit i of axes selects component i: axes 2 takes y from the wanted value and leaves x and z as
// they are now, free for other code to move.
glm::vec3 masked(glm::vec3 now, glm::vec3 wanted, unsigned axes) {
    for (int i = 0; i < 3; ++i) {
        if (axes & (1u << i)) {
            now[i] = wanted[i];
        }
    }
    return now;
}

glm::vec3 from_keys(const AnimationTrack& track, glm::vec3 entry, glm::vec4 value) {
    const glm::vec3 v(value);
    switch (track.mode) {
    case TrackMode::Absolute:
        return v;
    case TrackMode::Offset:
        // Scale multiplies and the rest add: a scale of 2 with key 1.5 gives 3, a position y of 5
        // with key 2 gives 7.
        return track.property == TrackProperty::Scale ? entry * v : entry + v;
    case TrackMode::Settle: {
        const glm::vec3 inside =
            glm::clamp(entry, glm::vec3(track.range.x), glm::vec3(track.range.y));
        // With entry 12 and range -10 to 10, inside is 10, so a key of 0.5 gives 11 and a key of 1
        // gives 10. An entry already in range gives a zero difference and stays put.
        return entry + (inside - entry) * value.x;
    }
    }
    return v;
}

glm::vec3 pose_of(const GameObject& object, const RectTransform* rect, TrackProperty property) {
    switch (property) {
    case TrackProperty::Position:
        return rect ? glm::vec3(rect->anchored_position, 0.0f) : object.local_position();
    case TrackProperty::Rotation:
        return object.local_euler_angles();
    case TrackProperty::Scale:
        return object.local_scale();
    default:
        // The switching and colour properties have no pose; their tracks never read this value.
        return glm::vec3(0.0f);
    }
}

} // namespace

void ClipBinding::bind(const AnimationClip& clip, GameObject& root) {
    targets_.clear();
    targets_.resize(clip.tracks.size());
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const auto& track = clip.tracks[i];
        GameObject* object = find_by_path(root, track.path);
        if (!object) {
            log_warning("animation on {}: no object at {} for its {} track; the track is left out",
                        root.name(), track.path, track_property_name(track.property));
            // The slot stays in place with an empty handle, which keeps later targets lined up
            // with their tracks.
            continue;
        }
        Target& target = targets_[i];
        target.object = object->handle();
        target.widget = object->get_component<RectTransform>() != nullptr;
        if (reaches_drawn_parts(track.property)) {
            for (auto* mesh : object->get_components_in_children<MeshRenderer>(true)) {
                target.meshes.push_back(handle_of(*mesh));
            }
            for (auto* graphic : object->get_components_in_children<Graphic>(true)) {
                target.graphics.push_back(graphic->handle_as<Graphic>());
            }
            // Sized once here, so begin() can fill the slots by index without allocating.
            target.entry_colours.resize(target.meshes.size() + target.graphics.size());
        }
    }
    // Set even when some paths failed, so the caller does not bind again and repeat the warnings
    // each frame.
    bound_ = true;
}

void ClipBinding::begin(const AnimationClip& clip) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        Target& target = targets_[i];
        GameObject* object = target.object.get();
        if (!object) {
            continue;
        }
        const TrackProperty property = clip.tracks[i].property;
        target.entry = pose_of(*object, object->get_component<RectTransform>(), property);
        std::size_t c = 0;
        for (const auto& mesh : target.meshes) {
            // A mesh that has gone still uses up its slot, with white as filler. With two meshes
            // and one graphic, the graphic's colour is at index 2 whatever happened to the meshes.
            target.entry_colours[c++] = mesh ? mesh->color : glm::vec4(1.0f);
        }
        for (const auto& graphic : target.graphics) {
            target.entry_colours[c++] = graphic ? graphic->color : glm::vec4(1.0f);
        }
    }
}

// Tracks are written in list order, so where two write the same property and axis of one object,
// the later one wins.
void ClipBinding::apply(const AnimationClip& clip, float seconds, bool ended) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        write(track, targets_[i], track.sample(seconds, ended));
    }
}

void ClipBinding::rest_blinks(const AnimationClip& clip) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        // Keyed tracks are left at their last written value.
        if (track.is_blink()) {
            write(track, targets_[i], track.sample(0.0f, true));
        }
    }
}

void ClipBinding::write(const AnimationTrack& track, Target& target, glm::vec4 value) {
    GameObject* object = target.object.get();
    if (!object) {
        return;
    }
    // Keys count as on above one half, so an eased key from 0 to 1 switches midway; exactly 0.5 is
    // still off.
    const bool on = value.x > 0.5f;
    switch (track.property) {
    case TrackProperty::Position: {
        auto* rect = target.widget ? object->get_component<RectTransform>() : nullptr;
        const glm::vec3 now = pose_of(*object, rect, track.property);
        const glm::vec3 next = masked(now, from_keys(track, target.entry, value), track.axes);
        if (rect) {
            // A widget's position has two components; pose_of gave it a z of 0, which is dropped
            // here.
            rect->anchored_position = glm::vec2(next);
        } else {
            object->set_local_position(next);
        }
        break;
    }
    case TrackProperty::Rotation:
        object->set_local_euler_angles(masked(object->local_euler_angles(),
                                              from_keys(track, target.entry, value), track.axes));
        break;
    case TrackProperty::Scale:
        object->set_local_scale(
            masked(object->local_scale(), from_keys(track, target.entry, value), track.axes));
        break;
    case TrackProperty::Active:
        // Skips the call when the object already has the wanted state, as this runs on every
        // sampled frame.
        if (object->active_self() != on) {
            object->set_active(on);
        }
        break;
    case TrackProperty::Visible:
        for (const auto& mesh : target.meshes) {
            if (auto* part = mesh.get()) {
                part->set_enabled(on);
            }
        }
        for (const auto& graphic : target.graphics) {
            if (auto* part = graphic.get()) {
                part->set_enabled(on);
            }
        }
        break;
    case TrackProperty::Colour:
    case TrackProperty::Alpha:
        write_colours(track, target, value);
        break;
    }
}

void ClipBinding::write_colours(const AnimationTrack& track, Target& target, glm::vec4 value) {
    // Settle is treated like Offset here: both multiply the entry colour.
    const bool relative = track.mode != TrackMode::Absolute;
    auto paint = [&](glm::vec4& colour, const glm::vec4& entry) {
        if (track.property == TrackProperty::Alpha) {
            // Works from the recorded entry, not the present colour, so the factor does not build
            // up over frames: entry alpha 0.8 with key 0.5 stays at 0.4. Alpha is clamped to 0..1,
            // while red, green and blue are not.
            colour.a = std::clamp(relative ? entry.a * value.x : value.x, 0.0f, 1.0f);
        } else {
            const glm::vec3 rgb = relative ? glm::vec3(entry) * glm::vec3(value) : glm::vec3(value);
            // Keeps the present alpha, so a Colour track and an Alpha track can run on the same
            // part.
            colour = glm::vec4(rgb, colour.a);
        }
    };
    std::size_t c = 0;
    for (const auto& mesh : target.meshes) {
        if (auto* part = mesh.get()) {
            paint(part->color, target.entry_colours[c]);
        }
        // Advances for missing parts too, matching the order in which begin() filled the colours.
        ++c;
    }
    for (const auto& graphic : target.graphics) {
        if (auto* part = graphic.get()) {
            paint(part->color, target.entry_colours[c]);
        }
        ++c;
    }
}

} // namespace engine
