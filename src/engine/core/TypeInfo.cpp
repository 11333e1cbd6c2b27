/*
 * Looks up a type's methods, fields and wires by name, and puts arguments and targets into words.
 * The three lookups work alike: they go through the entries in order, compare the name exactly,
 * and return the first match or null. The pointer is to the type's own entry, not to a copy.
 */
#include "engine/core/TypeInfo.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"

#include <fmt/format.h>

namespace engine {

std::string describe_argument(const Argument& argument) {
    struct Describe {
        std::string operator()(std::monostate) const { return "no argument"; }
        std::string operator()(bool b) const { return fmt::format("bool {}", b); }
        std::string operator()(int i) const { return fmt::format("int {}", i); }
        std::string operator()(float f) const { return fmt::format("float {}", f); }
        std::string operator()(const std::string& s) const {
            return fmt::format("string \"{}\"", s);
        }
    };
    // The type held picks the overload, so the integer 2 gives "int 2" and the text 2 gives string
    // "2" in quotes.
    return std::visit(Describe{}, argument);
}

const MethodInfo* TypeInfo::find_method(std::string_view name) const {
    for (const auto& method : methods_) {
        if (method.name == name) {
            return &method;
        }
    }
    return nullptr;
}

const FieldInfo* TypeInfo::find_field(std::string_view name) const {
    for (const auto& field : fields_) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

const WireInfo* TypeInfo::find_wire(std::string_view name) const {
    for (const auto& wire : wires_) {
        if (wire.name == name) {
            return &wire;
        }
    }
    return nullptr;
}

namespace detail {

std::string describe_target(const GameObject& object) {
    return object.name();
}

// Joins the owner's name and the type name, as in "Car/Engine". Parents are left out, so
// components of the same type on objects of the same name read alike.
std::string describe_target(const Component& component) {
    return component.game_object().name() + "/" + component.type().name();
}

} // namespace detail
} // namespace engine
