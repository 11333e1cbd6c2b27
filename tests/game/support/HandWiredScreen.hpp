#pragma once

#include "engine/core/World.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

// For screens built by hand in a test: widgets made one by one and pointed at
// a component's fields through the same wiring a screen file uses.
namespace testing_support {

// An object carrying one widget component.
template <class W>
engine::GameObject& widget(engine::World& world, std::string name,
                           engine::GameObject* parent = nullptr) {
    auto& object = world.create_object(std::move(name), parent);
    object.add_component<W>();
    return object;
}

// Points a component's field at objects through its registered wiring.
template <class C>
void wire(C& component, std::string_view name, std::vector<engine::GameObject*> to) {
    const auto* info = C::static_type().find_wire(name);
    if (!info) {
        ADD_FAILURE() << C::static_type().name() << " registers no wiring " << name;
        return;
    }
    if (auto problem = info->wire(component, to)) {
        ADD_FAILURE() << name << ": " << *problem;
    }
}

} // namespace testing_support
