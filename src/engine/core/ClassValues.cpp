/*
 * Stores class-wide values per world, in slots indexed by registration order. Each ClassValue
 * registers a kind once; reads go through current() to slot(), which builds the value on first
 * use. A thread-local pointer selects the store, moved by construction, destruction and Scope, and
 * falls back to the outside store when null.
 */
#include "engine/core/ClassValues.hpp"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

std::vector<detail::ClassValueKind>& kinds() {
    // A function-local static exists by the first registration, whatever order static ClassValue
    // objects are initialised in.
    static std::vector<detail::ClassValueKind> registered;
    return registered;
}

// Every live world's store, oldest first. Worlds may be made and ended on
// different threads (a benchmark's workers), hence the lock.
struct LiveStores {
    std::mutex lock;
    std::vector<ClassValues*> stores;

    bool contains(ClassValues* store) {
        std::lock_guard guard(lock);
        return std::find(stores.begin(), stores.end(), store) != stores.end();
    }
};

LiveStores& live() {
    static LiveStores everyone;
    return everyone;
}

thread_local ClassValues* current_store = nullptr;

} // namespace

namespace detail {
std::size_t register_class_value(ClassValueKind kind) {
    kinds().push_back(std::move(kind));
    return kinds().size() - 1;
}
} // namespace detail

ClassValues::ClassValues(Outside) : outside_(true) {}

ClassValues& ClassValues::outside() {
    static ClassValues values{Outside{}};
    return values;
}

ClassValues::ClassValues() {
    // Slot numbers mean the same kind in every store, so the whole vector can be adopted as it is.
    slots_ = std::move(outside().slots_);
    outside().slots_.clear();
    {
        std::lock_guard guard(live().lock);
        live().stores.push_back(this);
    }
    current_store = this;
}

ClassValues::~ClassValues() {
    if (outside_) {
        return;
    }
    std::lock_guard guard(live().lock);
    auto& stores = live().stores;
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
    if (current_store == this) {
        // With worlds A and B made in turn, ending a current B makes A current again.
        current_store = stores.empty() ? nullptr : stores.back();
    }
}

void ClassValues::reset(ResetAt moment) {
    const auto& registered = kinds();
    for (std::size_t kind = 0; kind < slots_.size() && kind < registered.size(); ++kind) {
        if (registered[kind].reset_at == moment) {
            // Only empties the slot; the next slot() call builds the first value again, so
            // references taken earlier must not be kept across a reset.
            slots_[kind].reset();
        }
    }
}

void* ClassValues::slot(std::size_t kind) {
    if (kind >= slots_.size()) {
        // Growing moves the shared pointers, not the values, so references to other values stay
        // valid.
        slots_.resize(kind + 1);
    }
    auto& value = slots_[kind];
    if (!value) {
        value = kinds()[kind].make();
    }
    return value.get();
}

ClassValues& ClassValues::current() {
    return current_store ? *current_store : outside();
}

ClassValues::Scope::Scope(ClassValues& values) : previous_(current_store) {
    current_store = &values;
}

ClassValues::Scope::~Scope() {
    // contains compares addresses only, so previous_ may already be destroyed when it is looked
    // up.
    if (!previous_ || previous_ == current_store || live().contains(previous_)) {
        current_store = previous_;
        return;
    }
    // The store that was current ended with its world inside the scope.
    std::lock_guard guard(live().lock);
    current_store = live().stores.empty() ? nullptr : live().stores.back();
}

} // namespace engine
