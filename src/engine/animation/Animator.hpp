#pragma once

#include "engine/core/Component.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float float_value = 0.0f;
    int int_value = 0;
    bool bool_value = false; // also a trigger's "set"
};

// Named, typed parameters of an animation state machine, kept in the order
// they were declared (a replay records and restores them in that order).
// Writing or reading a name that is not declared, or declared with another
// type, is a scene mistake: it is logged once per name and otherwise ignored
// (reads give 0 / false).
class Animator : public Component {
public:
    void declare_bool(std::string name, bool initial = false);
    void declare_float(std::string name, float initial = 0.0f);
    void declare_integer(std::string name, int initial = 0);
    void declare_trigger(std::string name);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const AnimatorParameter* find_parameter(std::string_view name) const;
    bool has_parameter(std::string_view name) const { return find_parameter(name) != nullptr; }

    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name) const;
    void set_integer(std::string_view name, int value);
    int get_integer(std::string_view name) const;
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    bool is_trigger_set(std::string_view name) const;
    // True once per set_trigger: reading it resets it.
    bool consume_trigger(std::string_view name);

protected:
    Animator() = default;

    // After a bool parameter was written (changed or not).
    virtual void bool_written(const AnimatorParameter&) {}

private:
    void declare(std::string name, ParameterType type, AnimatorParameter initial);
    AnimatorParameter* writable(std::string_view name, ParameterType type);
    const AnimatorParameter* readable(std::string_view name, ParameterType type) const;
    void complain(std::string_view name, ParameterType type, const char* what) const;
    const std::string& owner_name() const;

    std::vector<AnimatorParameter> parameters_;
    mutable std::set<std::string, std::less<>> complained_;
};

const char* parameter_type_name(ParameterType type);

} // namespace engine
