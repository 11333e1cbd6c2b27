#pragma once

#include "engine/core/Handle.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// When a class-wide value goes back to its first value.
enum class ResetAt {
    // Only a new world starts afresh: a choice one scene makes for the next
    // (a menu's pick, a launch option, an object that survives scene loads).
    world_made,
    // Every scene load, once the old scene's objects are gone: state that
    // belongs to the objects of one scene.
    scene_load,
};

// The class-wide values (a component's statics) of one world. Each world
// holds its own, so two worlds in one process, one after the other or side by
// side, never see each other's.
//
// Values are read and written in the store current on this thread: the
// newest live world, or the one whose frame, scene load or object set-up is
// running. Values set while no world lives (options read before the first
// world is made) are handed to the next world made, which starts from them.
class ClassValues {
public:
    ClassValues();
    ClassValues(const ClassValues&) = delete;
    ClassValues& operator=(const ClassValues&) = delete;
    ~ClassValues();

    // Every value that resets at this moment goes back to its first value.
    void reset(ResetAt moment);

    // Makes a store current on this thread until the scope ends.
    class Scope {
    public:
        explicit Scope(ClassValues& values);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        ClassValues* previous_;
    };

    static ClassValues& current();

    // The value of one registered kind, made from its first value when first used.
    void* slot(std::size_t kind);

private:
    struct Outside {};
    explicit ClassValues(Outside);
    // The values set while no world is current.
    static ClassValues& outside();

    std::vector<std::shared_ptr<void>> slots_;
    bool outside_ = false;
};

namespace detail {
struct ClassValueKind {
    std::function<std::shared_ptr<void>()> make;
    ResetAt reset_at;
};
std::size_t register_class_value(ClassValueKind kind);
} // namespace detail

// A class-wide value of a component, kept per world (see ClassValues). Reads
// and writes like the value itself: `combos = 0`, `if (takeTurn)`.
template <class T> class ClassValue {
public:
    explicit ClassValue(ResetAt reset_at, T initial = T{})
        : kind_(detail::register_class_value(
              {[initial = std::move(initial)] { return std::make_shared<T>(initial); },
               reset_at})) {}
    ClassValue(const ClassValue&) = delete;
    ClassValue& operator=(const ClassValue&) = delete;

    T& value() const { return *static_cast<T*>(ClassValues::current().slot(kind_)); }
    operator T&() const { return value(); }
    ClassValue& operator=(T replacement) {
        value() = std::move(replacement);
        return *this;
    }

private:
    std::size_t kind_;
};

// A class-wide handle to a component's one instance, kept per world; used
// like the handle itself.
template <class T> class ClassHandle : public ClassValue<Handle<T>> {
public:
    explicit ClassHandle(ResetAt reset_at) : ClassValue<Handle<T>>(reset_at) {}
    using ClassValue<Handle<T>>::operator=;

    T* get() const { return this->value().get(); }
    T* operator->() const { return this->value().operator->(); }
    T& operator*() const { return *this->value(); }
    explicit operator bool() const { return static_cast<bool>(this->value()); }
    bool operator==(std::nullptr_t) const { return this->value() == nullptr; }
    void reset() { this->value().reset(); }
};

} // namespace engine
