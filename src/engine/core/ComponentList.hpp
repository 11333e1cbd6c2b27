#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// Where a component stands in the frame's stable order: its object's place in
// scene order (objects are numbered as they are made), then its own place on
// the object.
struct ComponentKey {
    std::uint64_t object = 0;
    std::uint32_t slot = 0;
    auto operator<=>(const ComponentKey&) const = default;
};

// Components kept in stable order, for walks that run hooks while the hooks
// add and remove entries: a walk asks for the first entry after the last one
// it visited, so an entry added behind it waits for the next walk and one
// added ahead of it is still met.
class ComponentList {
public:
    struct Entry {
        ComponentKey key;
        Component* component = nullptr;
    };

    // Keeps a walk's place between calls while the list does not change.
    struct Cursor {
        std::size_t index = 0;
        std::uint64_t changes = ~std::uint64_t{0};
    };

    void insert(const ComponentKey& key, Component& component);
    void erase(const ComponentKey& key);
    void clear();

    const Entry* first_after(const ComponentKey& last, Cursor& cursor) const;

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::uint64_t changes_ = 0;
};

} // namespace engine
