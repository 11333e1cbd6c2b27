/*
 * Runs one named state at a time on a clock and writes that state's clip into the objects.
 * on_update moves the time and may hop along chained states; on_late_update then samples whichever
 * state is current. State changes go through enter(), which resets the clock and flags that
 * sample_clip must record the targets' entry values before its first write. States and bindings
 * sit in two vectors that share an index, so they have to grow together.
 */
#include "engine/animation/AnimationController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

#include <cmath>

namespace engine {

void AnimationController::add_state(std::string name, float length, bool loop, std::string next) {
    add_state({std::move(name), length, loop, std::move(next), {}});
}

void AnimationController::add_state(AnimationState state) {
    if (has_state(state.name)) {
        log_warning("animation controller on {} declares state {} twice; the first stays",
                    game_object().name(), state.name);
        return;
    }
    states_.push_back(std::move(state));
    // Keeps bindings_ as long as states_: index_of turns a state's address into the index used for
    // both.
    bindings_.emplace_back();
}

const AnimationState* AnimationController::find_state(std::string_view name) const {
    for (const auto& state : states_) {
        if (state.name == name) {
            return &state;
        }
    }
    return nullptr;
}

void AnimationController::enter(const AnimationState& state) {
    // Must come before current_ changes, because it looks up the state being left by that name.
    rest_blinks_of_current();
    current_ = state.name;
    entry_pending_ = true;
    last_frame_shown_ = false;
    state_time_ = 0.0f;
    // A one-shot of zero length counts as finished on entry; sample_clip still writes its last
    // frame once.
    finished_ = !state.loop && state.length <= 0.0f;
}

void AnimationController::play(std::string_view name) {
    const auto* state = find_state(name);
    if (!state) {
        // Traffic plays its reset state every frame; one line is enough.
        if (!complained_.contains(name)) {
            complained_.emplace(name);
            log_warning("animation controller on {} has no state {}; play ignored",
                        game_object().name(), name);
        }
        return;
    }
    // A finished state falls through and starts again from zero, while a running one is left
    // alone.
    if (current_ == name && !finished_) {
        return;
    }
    enter(*state);
}

float AnimationController::normalized_time() const {
    const auto* state = find_state(current_);
    // With no length to divide by, the answer is 1 once finished and 0 before.
    if (!state || state->length <= 0.0f) {
        return finished_ ? 1.0f : 0.0f;
    }
    const float fraction = state_time_ / state->length;
    return state->loop ? fraction - std::floor(fraction) : std::min(fraction, 1.0f);
}

bool AnimationController::is_playing() const {
    return !current_.empty() && !finished_ && is_active_and_enabled();
}

void AnimationController::advance(float seconds) {
    // A long frame may run through several chained one-shot states; the cap
    // keeps a cycle of very short states from spinning.
    for (int hop = 0; hop < 64; ++hop) {
        const auto* state = find_state(current_);
        if (!state || finished_) {
            return;
        }
        state_time_ += seconds;
        if (state->loop) {
            if (state->length > 0.0f) {
                state_time_ = std::fmod(state_time_, state->length);
            }
            return;
        }
        if (state_time_ < state->length) {
            return;
        }
        const auto* next = state->next.empty() ? nullptr : find_state(state->next);
        if (!next) {
            state_time_ = state->length;
            finished_ = true;
            return;
        }
        // Time left over carries into the next state. With 0.4 s played of a 0.5 s state, a 0.3 s
        // step reaches 0.7, so the next state starts 0.2 s in.
        seconds = state_time_ - state->length;
        enter(*next);
    }
}

void AnimationController::on_start() {
    if (current_.empty() && !states_.empty()) {
        enter(states_.front());
    }
}

void AnimationController::on_update() {
    advance(unscaled_time ? time().unscaled_delta_time : time().delta_time);
}

void AnimationController::on_late_update() {
    sample_clip();
}

void AnimationController::sample_clip() {
    const auto* state = find_state(current_);
    if (!state || state->clip.empty() || (finished_ && last_frame_shown_)) {
        return;
    }
    auto& binding = bindings_[index_of(*state)];
    if (!binding.bound()) {
        // A copy binds afresh; it starts from its own look.
        binding.bind(state->clip, game_object());
        // A copied controller may have cleared this flag already, yet its fresh binding holds no
        // entry values, so they must be taken again.
        entry_pending_ = true;
    }
    if (entry_pending_) {
        // Has to precede apply, or Offset and Settle tracks would build on values the clip itself
        // had written.
        binding.begin(state->clip);
        entry_pending_ = false;
    }
    binding.apply(state->clip, finished_ ? state->length : state_time_, finished_);
    last_frame_shown_ = finished_;
}

void AnimationController::rest_blinks_of_current() {
    const auto* state = find_state(current_);
    if (!state) {
        return;
    }
    auto& binding = bindings_[index_of(*state)];
    // An unbound clip has written nothing, so it has hidden nothing.
    if (binding.bound()) {
        binding.rest_blinks(state->clip);
    }
}

void AnimationController::on_enabled_changed() {
    if (!enabled()) {
        rest_loop_of_current();
        // Comes after the loop's first frame is written, so the shown state of the blinks is what
        // remains.
        rest_blinks_of_current();
    }
}

// A loop switched off mid-cycle (a highlight that is no longer wanted) goes
// back to its first frame instead of freezing half-way through a pulse.
void AnimationController::rest_loop_of_current() {
    const auto* state = find_state(current_);
    if (!state || !state->loop || state->clip.empty()) {
        return;
    }
    auto& binding = bindings_[index_of(*state)];
    // While entry is pending, a bound clip still holds entry values from an earlier visit, and
    // writing from them would move the objects to an old place.
    if (binding.bound() && !entry_pending_) {
        binding.apply(state->clip, 0.0f, false);
    }
}

void AnimationController::describe(TypeBuilder<AnimationController>& type) {
    type.method("play", &AnimationController::play_named)
        .property("current_state",
                  [](const AnimationController& controller) { return controller.current_state(); })
        .property("state_time",
                  [](const AnimationController& controller) { return controller.state_time(); });
}

} // namespace engine
