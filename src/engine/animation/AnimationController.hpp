#pragma once

#include "engine/animation/AnimationClip.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/animation/ClipBinding.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimationState {
    std::string name;
    float length = 1.0f; // seconds
    bool loop = false;
    // Where a one-shot state goes when it ends; empty stays on its last frame.
    std::string next;
    // What the state looks like; a state without tracks only keeps time.
    AnimationClip clip;
};

// Plays named states of an object's animation (a pop-up's rise, a car's
// reset blink, indicator lights). It also carries animator parameters. Time
// runs only while the component is enabled on an active object, so a
// disabled controller holds its state: play() on it picks the state, which
// starts moving once the controller is enabled.
//
// Each frame, after the per-frame ticks have moved things, the running
// state's clip is sampled at the state's time and its values are written into
// the objects, so the renderer just draws what it finds. A one-shot state
// that ends writes its last frame once and then leaves the objects alone.
// Leaving a state, or switching the controller off, shows again whatever its
// blinks had hidden.
class AnimationController : public Animator {
    ENGINE_COMPONENT(AnimationController)
public:
    // Game time by default; UI animations that must run while the game is
    // paused use real time.
    bool unscaled_time = false;

    void add_state(std::string name, float length, bool loop = false, std::string next = {});
    void add_state(AnimationState state);
    const std::vector<AnimationState>& states() const { return states_; }
    bool has_state(std::string_view name) const { return find_state(name) != nullptr; }

    // Starts a state from its beginning, unless it is the state already
    // running, which carries on. Unknown names are logged and ignored.
    void play(std::string_view name);
    const std::string& current_state() const { return current_; }
    bool is_in_state(std::string_view name) const { return !current_.empty() && current_ == name; }
    float state_time() const { return state_time_; }
    // 0..1 through the state's length; a loop wraps.
    float normalized_time() const;
    // A state is running: not ended, and the controller is switched on.
    bool is_playing() const;
    bool finished() const { return finished_; }

    void advance(float seconds);
    // The first declared state is the default, played when nothing else was.
    void on_start() override;
    void on_update() override;
    void on_late_update() override;

    static void describe(TypeBuilder<AnimationController>& type);

protected:
    void on_enabled_changed() override;

private:
    void play_named(std::string name) { play(name); }
    const AnimationState* find_state(std::string_view name) const;
    void enter(const AnimationState& state);
    std::size_t index_of(const AnimationState& state) const {
        return static_cast<std::size_t>(&state - states_.data());
    }
    void sample_clip();
    void rest_blinks_of_current();
    void rest_loop_of_current();

    std::vector<AnimationState> states_;
    // One per state, bound the first time its clip shows.
    std::vector<ClipBinding> bindings_;
    std::string current_;
    // The new state's clip has not been sampled yet.
    bool entry_pending_ = false;
    // A one-shot state's last frame is written; nothing more to show.
    bool last_frame_shown_ = false;
    float state_time_ = 0.0f;
    bool finished_ = false;
    std::set<std::string, std::less<>> complained_;
};

} // namespace engine
