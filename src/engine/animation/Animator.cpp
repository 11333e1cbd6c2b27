/*
 * Stores the parameters in a list searched by name and guards access by type. Setters go through
 * writable() and getters through readable(); both return null when the name is missing or the type
 * differs, and complain() then logs it. Callers turn that null into a skipped write or a zero or
 * false result, so a mistake in a name doesn't stop the caller.
 */
#include "engine/animation/Animator.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace engine {

const char* parameter_type_name(ParameterType type) {
    switch (type) {
    case ParameterType::Float:
        return "float";
    case ParameterType::Int:
        return "integer";
    case ParameterType::Bool:
        return "bool";
    case ParameterType::Trigger:
        return "trigger";
    }
    // Reached when the value is none of the enumerators, such as a bad cast.
    return "?";
}

// Common end of the declare_ methods: name and type are filled in here, over whatever the passed
// parameter held. Adding to the vector can move its elements, so a pointer from find_parameter
// must not be kept across a declaration.
void Animator::declare(std::string name, ParameterType type, AnimatorParameter initial) {
    if (has_parameter(name)) {
        log_warning("animator on {} declares parameter {} twice; the first stays", owner_name(),
                    name);
        return;
    }
    initial.name = std::move(name);
    initial.type = type;
    parameters_.push_back(std::move(initial));
}

void Animator::declare_bool(std::string name, bool initial) {
    AnimatorParameter parameter;
    parameter.bool_value = initial;
    declare(std::move(name), ParameterType::Bool, parameter);
}

void Animator::declare_float(std::string name, float initial) {
    AnimatorParameter parameter;
    parameter.float_value = initial;
    declare(std::move(name), ParameterType::Float, parameter);
}

void Animator::declare_integer(std::string name, int initial) {
    AnimatorParameter parameter;
    parameter.int_value = initial;
    declare(std::move(name), ParameterType::Int, parameter);
}

void Animator::declare_trigger(std::string name) {
    // The default parameter has bool_value false, so a trigger starts unset.
    declare(std::move(name), ParameterType::Trigger, {});
}

const AnimatorParameter* Animator::find_parameter(std::string_view name) const {
    for (const auto& parameter : parameters_) {
        if (parameter.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

void Animator::complain(std::string_view name, ParameterType type, const char* what) const {
    // The name alone is the key: after a failed read of a name, a failed write to it is silent
    // too, even if it asks for another type.
    if (complained_.contains(name)) {
        return;
    }
    complained_.emplace(name);
    const auto* found = find_parameter(name);
    // Tells a wrong type apart from a name that was never declared.
    if (found) {
        log_warning("animator on {}: parameter {} is of type {}, not {}; {} ignored", owner_name(),
                    name, parameter_type_name(found->type), parameter_type_name(type), what);
    } else {
        log_warning("animator on {} has no parameter {}; {} ignored", owner_name(), name, what);
    }
}

const std::string& Animator::owner_name() const {
    return game_object().name();
}

AnimatorParameter* Animator::writable(std::string_view name, ParameterType type) {
    // The cast is sound because this method is not const, so the vector it reaches into can be
    // changed.
    auto* found = const_cast<AnimatorParameter*>(find_parameter(name));
    // Types must match exactly and nothing is converted: set_integer on a float parameter is
    // refused.
    if (!found || found->type != type) {
        complain(name, type, "write");
        return nullptr;
    }
    return found;
}

const AnimatorParameter* Animator::readable(std::string_view name, ParameterType type) const {
    const auto* found = find_parameter(name);
    if (!found || found->type != type) {
        complain(name, type, "read");
        return nullptr;
    }
    return found;
}

void Animator::set_bool(std::string_view name, bool value) {
    if (auto* parameter = writable(name, ParameterType::Bool)) {
        parameter->bool_value = value;
        // Called after the value is stored, so an override sees the new one. Triggers share
        // bool_value but do not pass through here.
        bool_written(*parameter);
    }
}

bool Animator::get_bool(std::string_view name) const {
    const auto* parameter = readable(name, ParameterType::Bool);
    // The null test comes first, so a refused read gives false.
    return parameter && parameter->bool_value;
}

void Animator::set_float(std::string_view name, float value) {
    if (auto* parameter = writable(name, ParameterType::Float)) {
        parameter->float_value = value;
    }
}

float Animator::get_float(std::string_view name) const {
    const auto* parameter = readable(name, ParameterType::Float);
    return parameter ? parameter->float_value : 0.0f;
}

void Animator::set_integer(std::string_view name, int value) {
    if (auto* parameter = writable(name, ParameterType::Int)) {
        parameter->int_value = value;
    }
}

int Animator::get_integer(std::string_view name) const {
    const auto* parameter = readable(name, ParameterType::Int);
    return parameter ? parameter->int_value : 0;
}

// Setting a trigger that is already set changes nothing: two calls before a consume_trigger still
// give a single true.
void Animator::set_trigger(std::string_view name) {
    if (auto* parameter = writable(name, ParameterType::Trigger)) {
        parameter->bool_value = true;
    }
}

void Animator::reset_trigger(std::string_view name) {
    if (auto* parameter = writable(name, ParameterType::Trigger)) {
        parameter->bool_value = false;
    }
}

// Looks without resetting, unlike consume_trigger.
bool Animator::is_trigger_set(std::string_view name) const {
    const auto* parameter = readable(name, ParameterType::Trigger);
    return parameter && parameter->bool_value;
}

bool Animator::consume_trigger(std::string_view name) {
    // Uses writable because a successful call clears the flag; a bad name is therefore logged as
    // an ignored write.
    auto* parameter = writable(name, ParameterType::Trigger);
    if (!parameter || !parameter->bool_value) {
        return false;
    }
    parameter->bool_value = false;
    return true;
}

} // namespace engine
