/*
 * Runs panel transitions driven by bool parameters. A parameter write reaches bool_written, which
 * calls retarget for the bindings of that name; retarget sets the direction and activates a panel
 * that is to show, advance then moves visibility frame by frame, and finish settles the end state
 * and deactivates a hidden panel. Activating a panel can make bindings_ grow and reallocate, so
 * loops go by index and references are fetched again afterwards.
 */
#include "engine/animation/PanelAnimator.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

#include <algorithm>

namespace engine {

void PanelAnimator::bind_panel(std::string parameter, GameObject& panel, float duration,
                               PanelTransition transition) {
    if (const auto* existing = find_parameter(parameter)) {
        if (existing->type != ParameterType::Bool) {
            log_warning("animator on {}: cannot bind panel {} to {} parameter {}",
                        game_object().name(), panel.name(), parameter_type_name(existing->type),
                        parameter);
            return;
        }
    } else {
        declare_bool(parameter);
    }
    PanelBinding binding;
    binding.parameter = std::move(parameter);
    binding.panel = panel.handle();
    binding.duration = duration;
    binding.transition = transition;
    // The binding starts at rest in the panel's present state; the parameter's current value has
    // no effect on it until the next write.
    binding.visibility = panel.active_self() ? 1.0f : 0.0f;
    binding.showing = panel.active_self();
    bindings_.push_back(std::move(binding));
}

const PanelBinding* PanelAnimator::binding_of(const GameObject& panel) const {
    for (const auto& binding : bindings_) {
        if (binding.panel.get() == &panel) {
            return &binding;
        }
    }
    return nullptr;
}

bool PanelAnimator::transitioning() const {
    return std::any_of(bindings_.begin(), bindings_.end(),
                       [](const PanelBinding& binding) { return binding.moving; });
}

float PanelAnimator::visibility_of(const World& world, const GameObject& panel) {
    for (const auto* animator : world.find_components<PanelAnimator>(true)) {
        const auto* binding = animator->binding_of(panel);
        if (binding && binding->moving) {
            return binding->visibility;
        }
    }
    return panel.active_in_hierarchy() ? 1.0f : 0.0f;
}

void PanelAnimator::bool_written(const AnimatorParameter& parameter) {
    // By index and by copy of the name: activating a panel runs its hooks,
    // which may bind more panels.
    const std::string name = parameter.name;
    const bool value = parameter.bool_value;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].parameter == name) {
            retarget(i, value);
        }
    }
}

void PanelAnimator::retarget(std::size_t index, bool show) {
    GameObject* panel = bindings_[index].panel.get();
    if (!panel) {
        return;
    }
    {
        PanelBinding& binding = bindings_[index];
        // A resting binding's visibility is what was on screen last frame, so
        // a panel the game switched on just before writing true still grows in.
        if (!panel->active_self()) {
            // The stored visibility may still be 1 if the game hid the panel since the last
            // advance; starting from 0 keeps the next show from being taken as already complete.
            binding.visibility = 0.0f;
        }
        binding.showing = show;
        // Visibility is kept when the direction turns, so a panel hidden at 0.6 runs back from 0.6
        // and needs only 60% of the duration.
        binding.moving = show ? binding.visibility < 1.0f : binding.visibility > 0.0f;
    }
    if (show && !panel->active_self()) {
        panel->set_active(true);
    }
    // Fetched anew because set_active may have grown bindings_ and left the earlier reference
    // dangling.
    PanelBinding& binding = bindings_[index];
    // A binding with no distance to cover still goes through finish: a panel switched on by the
    // game since the last frame has visibility 0, and a false must deactivate it all the same.
    if (!binding.moving || binding.duration <= 0.0f || !is_active_and_enabled()) {
        finish(binding);
    }
}

void PanelAnimator::finish(PanelBinding& binding) {
    // State is settled before set_active, and the binding is not touched after it, since hooks run
    // there could move the vector's storage.
    binding.moving = false;
    binding.visibility = binding.showing ? 1.0f : 0.0f;
    if (!binding.showing) {
        if (auto* panel = binding.panel.get()) {
            panel->set_active(false);
        }
    }
}

void PanelAnimator::advance(float real_seconds) {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        PanelBinding& binding = bindings_[i];
        GameObject* panel = binding.panel.get();
        if (!binding.moving) {
            binding.visibility = panel && panel->active_self() ? 1.0f : 0.0f;
            continue;
        }
        if (!panel || !panel->active_self()) {
            // Destroyed or hidden directly by the game: nothing left to run.
            binding.moving = false;
            binding.visibility = 0.0f;
            continue;
        }
        // The divisor is positive here, because retarget finishes bindings with a zero or negative
        // duration at once. With a duration of 0.25, a 0.05 second frame moves visibility by 0.2.
        const float step = real_seconds / binding.duration;
        binding.visibility =
            std::clamp(binding.visibility + (binding.showing ? step : -step), 0.0f, 1.0f);
        // Exact comparison works because clamp returns the bound itself once a step reaches or
        // passes it.
        if (binding.visibility == (binding.showing ? 1.0f : 0.0f)) {
            finish(bindings_[i]);
        }
    }
}

void PanelAnimator::on_update() {
    advance(time().unscaled_delta_time);
}

void PanelAnimator::describe(TypeBuilder<PanelAnimator>& type) {
    type.property("parameters", [](const PanelAnimator& animator) {
        std::vector<std::string> names;
        for (const auto& parameter : animator.parameters()) {
            names.push_back(parameter.name);
        }
        return names;
    });
}

} // namespace engine
