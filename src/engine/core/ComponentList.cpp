/*
 * Keeps component entries sorted by object and slot, so that hooks can change the list while a
 * walk runs. Each change raises changes_, and first_after compares it with the walk's cursor to
 * decide whether the index still holds or must be searched again from the last visited key.
 */
#include "engine/core/ComponentList.hpp"

#include <algorithm>

namespace engine {
namespace {

bool key_before(const ComponentList::Entry& entry, const ComponentKey& key) {
    return entry.key < key;
}

bool key_after(const ComponentKey& key, const ComponentList::Entry& entry) {
    return key < entry.key;
}

} // namespace

void ComponentList::insert(const ComponentKey& key, Component& component) {
    ++changes_;
    // New components mostly belong to the newest object: the end.
    if (entries_.empty() || entries_.back().key < key) {
        entries_.push_back({key, &component});
        return;
    }
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key, key_before);
    // A key already present keeps its place and takes the new pointer, so keys stay unique.
    if (at != entries_.end() && at->key == key) {
        at->component = &component;
        return;
    }
    entries_.insert(at, {key, &component});
}

void ComponentList::erase(const ComponentKey& key) {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key, key_before);
    if (at != entries_.end() && at->key == key) {
        ++changes_;
        entries_.erase(at);
    }
}

void ComponentList::clear() {
    ++changes_;
    entries_.clear();
}

const ComponentList::Entry* ComponentList::first_after(const ComponentKey& last,
                                                       Cursor& cursor) const {
    if (cursor.changes != changes_) {
        cursor.changes = changes_;
        // With keys 1, 3, 5 and last 3 the index becomes 2, even if 3 itself has been erased.
        cursor.index = static_cast<std::size_t>(
            std::upper_bound(entries_.begin(), entries_.end(), last, key_after) - entries_.begin());
    }
    // In an unchanged list the index still points at the entry just visited; this steps past it.
    while (cursor.index < entries_.size() && !(last < entries_[cursor.index].key)) {
        ++cursor.index;
    }
    return cursor.index < entries_.size() ? &entries_[cursor.index] : nullptr;
}

} // namespace engine
