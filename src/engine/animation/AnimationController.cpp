#include "engine/animation/AnimationController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

#include <cmath>

namespace engine {

void AnimationController::add_state(std::string name, float length, bool loop, std::string next) {
    if (has_state(name)) {
        log_warning("animation controller on {} declares state {} twice; the first stays",
                    game_object().name(), name);
        return;
    }
    states_.push_back({std::move(name), length, loop, std::move(next)});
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
    current_ = state.name;
    state_time_ = 0.0f;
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
    if (current_ == name && !finished_) {
        return;
    }
    enter(*state);
}

float AnimationController::normalized_time() const {
    const auto* state = find_state(current_);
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

void AnimationController::describe(TypeBuilder<AnimationController>& type) {
    type.method("play", &AnimationController::play_named)
        .property("current_state",
                  [](const AnimationController& controller) { return controller.current_state(); })
        .property("state_time",
                  [](const AnimationController& controller) { return controller.state_time(); });
}

} // namespace engine
