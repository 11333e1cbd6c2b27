#pragma once

#include "engine/core/Handle.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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

// A reference field that a screen file points at its widgets: one object for a
// plain reference, any number in order for a list.
struct WireInfo {
    std::string name;
    bool list = false;
    // A scene may leave it out (the rules then skip it).
    bool optional = false;
    // What each object must carry: "object" or a component class name.
    std::string expects;
    // Points the field at these objects; returns what went wrong, or nothing.
    std::function<std::optional<std::string>(Component&, const std::vector<GameObject*>&)> wire;
    // The field refers to a live target (every element, for a list; a list
    // must not be empty).
    std::function<bool(const Component&)> bound;
};

// The per-frame hooks a component class may override.
namespace frame_hook {
constexpr std::uint8_t fixed_update = 1;
constexpr std::uint8_t update = 2;
constexpr std::uint8_t late_update = 4;
constexpr std::uint8_t gui = 8;
constexpr std::uint8_t all = fixed_update | update | late_update | gui;
} // namespace frame_hook

// What the outside world may know of a component class: its name, the
// operations that can be called by name and the fields that can be inspected.
class TypeInfo {
public:
    explicit TypeInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // The C++ class described, and which per-frame hooks it overrides; a
    // class that is not the one described (a subclass that kept its base's
    // description) is taken to override them all.
    const std::type_info* described_class() const { return described_class_; }
    std::uint8_t frame_hooks() const { return frame_hooks_; }
    void set_described_class(const std::type_info& described, std::uint8_t frame_hooks) {
        described_class_ = &described;
        frame_hooks_ = frame_hooks;
    }
    const MethodInfo* find_method(std::string_view name) const;
    const FieldInfo* find_field(std::string_view name) const;
    const std::vector<MethodInfo>& methods() const { return methods_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const WireInfo* find_wire(std::string_view name) const;
    const std::vector<WireInfo>& wires() const { return wires_; }

    void add_method(MethodInfo method) { methods_.push_back(std::move(method)); }
    void add_field(FieldInfo field) { fields_.push_back(std::move(field)); }
    void add_wire(WireInfo wire) { wires_.push_back(std::move(wire)); }

private:
    std::string name_;
    const std::type_info* described_class_ = nullptr;
    std::uint8_t frame_hooks_ = frame_hook::all;
    std::vector<MethodInfo> methods_;
    std::vector<FieldInfo> fields_;
    std::vector<WireInfo> wires_;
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

// The reference to what this object is or carries, empty when it carries no
// T; defined with GameObject.
template <class T> Handle<T> reference_to(GameObject& object);

template <class T> std::string reference_label() {
    if constexpr (std::is_same_v<T, GameObject>) {
        return "object";
    } else if constexpr (requires { T::static_type(); }) {
        return T::static_type().name();
    } else {
        return "control";
    }
}

template <class T> std::optional<std::string> wire_reference(Handle<T>& field, GameObject* object) {
    field = object ? reference_to<T>(*object) : Handle<T>();
    if (!field) {
        return "has no " + reference_label<T>();
    }
    return std::nullopt;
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

    // A reference a screen file wires to its widgets: Handle<X> or a list of them.
    template <class F> TypeBuilder& wire(std::string name, F T::*member, bool optional = false) {
        WireInfo info;
        info.name = std::move(name);
        info.optional = optional;
        if constexpr (detail::IsVector<F>::value) {
            using Element = typename detail::IsVector<F>::element;
            static_assert(detail::IsHandle<Element>::value, "wire a Handle or a list of Handles");
            info.list = true;
            info.expects = detail::reference_label<typename Element::element_type>();
            info.wire =
                [member](Component& self,
                         const std::vector<GameObject*>& objects) -> std::optional<std::string> {
                F list(objects.size());
                for (std::size_t i = 0; i < objects.size(); ++i) {
                    if (auto problem = detail::wire_reference(list[i], objects[i])) {
                        return "element " + std::to_string(i) + " " + *problem;
                    }
                }
                static_cast<T&>(self).*member = std::move(list);
                return std::nullopt;
            };
            info.bound = [member](const Component& self) {
                const F& list = static_cast<const T&>(self).*member;
                return !list.empty() &&
                       std::all_of(list.begin(), list.end(), [](const auto& h) { return bool(h); });
            };
        } else {
            static_assert(detail::IsHandle<F>::value, "wire a Handle or a list of Handles");
            info.expects = detail::reference_label<typename F::element_type>();
            info.wire =
                [member](Component& self,
                         const std::vector<GameObject*>& objects) -> std::optional<std::string> {
                if (objects.size() != 1) {
                    return "takes one object, not " + std::to_string(objects.size());
                }
                return detail::wire_reference(static_cast<T&>(self).*member, objects.front());
            };
            info.bound = [member](const Component& self) {
                return bool(static_cast<const T&>(self).*member);
            };
        }
        info_.add_wire(std::move(info));
        return *this;
    }
    template <class F> TypeBuilder& wire_optional(std::string name, F T::*member) {
        return wire(std::move(name), member, true);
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

template <class T>
TypeInfo build_type_info(const char* name, std::uint8_t frame_hooks = frame_hook::all) {
    TypeInfo info(name);
    info.set_described_class(typeid(T), frame_hooks);
    if constexpr (requires(TypeBuilder<T> & builder) { T::describe(builder); }) {
        TypeBuilder<T> builder(info);
        T::describe(builder);
    }
    return info;
}

} // namespace engine
