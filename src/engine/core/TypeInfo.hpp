#pragma once

#include "engine/core/Handle.hpp"

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class Component;
class GameObject;

// The argument of an operation called by name: none, bool, int, float or text.
using Argument = std::variant<std::monostate, bool, int, float, std::string>;

std::string describe_argument(const Argument& argument);

struct MethodInfo {
    std::string name;
    // Empty when the method takes no argument; otherwise "bool", "int", "float" or "string".
    std::string parameter;
    // Returns false when the argument cannot be converted to the parameter.
    std::function<bool(Component&, const Argument&)> call;
};

struct FieldInfo {
    std::string name;
    std::function<nlohmann::json(const Component&)> read;
    // Empty for fields that cannot be written from outside (references, widgets).
    std::function<bool(Component&, const nlohmann::json&)> write;
};

// What the outside world may know of a component class: its name, the
// operations that can be called by name and the fields that can be inspected.
class TypeInfo {
public:
    explicit TypeInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const MethodInfo* find_method(std::string_view name) const;
    const FieldInfo* find_field(std::string_view name) const;
    const std::vector<MethodInfo>& methods() const { return methods_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }

    void add_method(MethodInfo method) { methods_.push_back(std::move(method)); }
    void add_field(FieldInfo field) { fields_.push_back(std::move(field)); }

private:
    std::string name_;
    std::vector<MethodInfo> methods_;
    std::vector<FieldInfo> fields_;
};

namespace detail {

template <class P> std::optional<P> convert_argument(const Argument& argument) {
    using V = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<V, bool>) {
        if (auto* b = std::get_if<bool>(&argument)) {
            return *b;
        }
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (auto* s = std::get_if<std::string>(&argument)) {
            return *s;
        }
    } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
        if (auto* i = std::get_if<int>(&argument)) {
            return static_cast<V>(*i);
        }
    } else if constexpr (std::is_floating_point_v<V>) {
        if (auto* f = std::get_if<float>(&argument)) {
            return static_cast<V>(*f);
        }
        if (auto* i = std::get_if<int>(&argument)) {
            return static_cast<V>(*i);
        }
    }
    return std::nullopt;
}

template <class P> constexpr const char* parameter_name() {
    using V = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<V, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<V, std::string>) {
        return "string";
    } else if constexpr (std::is_floating_point_v<V>) {
        return "float";
    } else {
        return "int";
    }
}

template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using element = T; };

template <class F> constexpr bool is_plain_value() {
    return std::is_arithmetic_v<F> || std::is_enum_v<F> || std::is_same_v<F, std::string>;
}

// Plain values and lists of them can be written from outside; references cannot.
template <class F> constexpr bool is_writable() {
    if constexpr (IsVector<F>::value) {
        return is_plain_value<typename IsVector<F>::element>();
    } else {
        return is_plain_value<F>();
    }
}

std::string describe_target(const GameObject& object);
std::string describe_target(const Component& component);
template <class F> std::string describe_value(const F&) {
    return "?";
}

template <class F> nlohmann::json field_to_json(const F& value) {
    if constexpr (IsHandle<F>::value) {
        auto* target = value.get();
        if (!target) {
            return nullptr;
        }
        return describe_target(*target);
    } else if constexpr (IsVector<F>::value) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& element : value) {
            list.push_back(field_to_json(element));
        }
        return list;
    } else if constexpr (std::is_same_v<F, glm::vec3>) {
        return {value.x, value.y, value.z};
    } else if constexpr (std::is_same_v<F, glm::vec2>) {
        return {value.x, value.y};
    } else if constexpr (std::is_enum_v<F>) {
        return static_cast<std::underlying_type_t<F>>(value);
    } else if constexpr (std::is_arithmetic_v<F> || std::is_same_v<F, std::string>) {
        return value;
    } else {
        return describe_value(value);
    }
}

template <class F> bool field_from_json(F& field, const nlohmann::json& json) {
    try {
        if constexpr (std::is_same_v<F, bool>) {
            if (!json.is_boolean()) {
                return false;
            }
        } else if constexpr (std::is_arithmetic_v<F> || std::is_enum_v<F>) {
            if (!json.is_number()) {
                return false;
            }
        } else if constexpr (std::is_same_v<F, std::string>) {
            if (!json.is_string()) {
                return false;
            }
        }
        field = json.get<F>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

} // namespace detail

// Registers the named operations and inspectable fields of a component class.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class R> TypeBuilder& method(std::string name, R (T::*function)()) {
        info_.add_method({std::move(name), "", [function](Component& self, const Argument& a) {
                              if (!std::holds_alternative<std::monostate>(a)) {
                                  return false;
                              }
                              (static_cast<T&>(self).*function)();
                              return true;
                          }});
        return *this;
    }

    template <class R, class P> TypeBuilder& method(std::string name, R (T::*function)(P)) {
        info_.add_method({std::move(name), detail::parameter_name<P>(),
                          [function](Component& self, const Argument& a) {
                              auto value = detail::convert_argument<P>(a);
                              if (!value) {
                                  return false;
                              }
                              (static_cast<T&>(self).*function)(*value);
                              return true;
                          }});
        return *this;
    }

    template <class F> TypeBuilder& field(std::string name, F T::*member) {
        FieldInfo info{std::move(name),
                       [member](const Component& self) {
                           return detail::field_to_json(static_cast<const T&>(self).*member);
                       },
                       {}};
        if constexpr (detail::is_writable<F>()) {
            info.write = [member](Component& self, const nlohmann::json& json) {
                return detail::field_from_json(static_cast<T&>(self).*member, json);
            };
        }
        info_.add_field(std::move(info));
        return *this;
    }

    // A value that is not a member (a derived or static one).
    template <class Getter> TypeBuilder& property(std::string name, Getter getter) {
        info_.add_field({std::move(name),
                         [getter](const Component& self) {
                             return detail::field_to_json(getter(static_cast<const T&>(self)));
                         },
                         {}});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T> TypeInfo build_type_info(const char* name) {
    TypeInfo info(name);
    if constexpr (requires(TypeBuilder<T> & builder) { T::describe(builder); }) {
        TypeBuilder<T> builder(info);
        T::describe(builder);
    }
    return info;
}

} // namespace engine
