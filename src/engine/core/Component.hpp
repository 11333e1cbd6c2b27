#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/TypeInfo.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class GameObject;
class World;
class Collider;
class Routine;
struct Time;

// A behaviour attached to a scene object. The world calls its hooks; a
// disabled component gets no ticks but still hears of contacts.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component& other)
        : std::enable_shared_from_this<Component>(), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual const TypeInfo& type() const = 0;
    virtual std::shared_ptr<Component> clone() const = 0;

    GameObject& game_object() const { return *owner_; }
    World& world() const;
    const Time& time() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) {
        if (enabled_ != enabled) {
            enabled_ = enabled;
            tell_world_enabled_changed();
            on_enabled_changed();
        }
    }
    bool is_active_and_enabled() const;
    // Its on_start has run.
    bool started() const { return started_; }

    // Hooks, in the order the world calls them; see World::step.
    virtual void on_create() {}
    virtual void on_start() {}
    virtual void on_fixed_update() {}
    virtual void on_update() {}
    virtual void on_late_update() {}
    virtual void on_gui() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(Collider& /*other*/) {}

    // Timed routines end with the object's destruction or deactivation.
    void start_routine(Routine routine);
    void stop_all_routines();

    // Delayed and repeating calls of a method registered by name; they go on
    // while the object is inactive and end with its destruction.
    void invoke(std::string_view method, double delay);
    void invoke_repeating(std::string_view method, double delay, double interval);
    void cancel_invoke();
    void cancel_invoke(std::string_view method);
    bool is_invoking(std::string_view method) const;

    // Calls a registered operation now; false when there is none of that name
    // or the argument does not fit it.
    bool call(std::string_view method, const Argument& argument = {});

    template <class T> Handle<T> handle_as() {
        return Handle<T>(std::weak_ptr<T>(std::dynamic_pointer_cast<T>(shared_from_this())));
    }

protected:
    // After set_enabled changed the flag; a component that leaves marks on
    // other objects (an animation's blink) tidies them here.
    virtual void on_enabled_changed() {}

private:
    friend class GameObject;
    friend class World;

    void tell_world_enabled_changed();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    // What the world keeps of it: its place on its object, its class's list,
    // the per-frame hooks it has and the hook lists it is on.
    std::uint32_t slot_ = 0;
    std::uint32_t class_index_ = 0;
    std::uint8_t frame_hooks_ = 0;
    std::uint8_t listed_ = 0;
};

namespace detail {

template <class Hook> constexpr bool overrides_hook() {
    return !std::is_same_v<Hook, void (Component::*)()>;
}

// The per-frame hooks a class overrides, itself or through a base, told by
// the types of its hooks' member pointers: one it inherits from Component
// itself is Component's.
template <class FixedUpdate, class Update, class LateUpdate, class Gui>
constexpr std::uint8_t frame_hooks_of() {
    return (overrides_hook<FixedUpdate>() ? frame_hook::fixed_update : 0) |
           (overrides_hook<Update>() ? frame_hook::update : 0) |
           (overrides_hook<LateUpdate>() ? frame_hook::late_update : 0) |
           (overrides_hook<Gui>() ? frame_hook::gui : 0);
}

} // namespace detail

template <class T> Handle<T> handle_of(T& component) {
    return component.template handle_as<T>();
}

} // namespace engine

// Declares the boilerplate every component class needs: its type information
// (from an optional static describe(TypeBuilder&)) and copying.
#define ENGINE_COMPONENT(Class)                                                                    \
public:                                                                                            \
    static const ::engine::TypeInfo& static_type() {                                               \
        static const ::engine::TypeInfo info = ::engine::build_type_info<Class>(                   \
            #Class, ::engine::detail::frame_hooks_of<                                              \
                        decltype(&Class::on_fixed_update), decltype(&Class::on_update),            \
                        decltype(&Class::on_late_update), decltype(&Class::on_gui)>());            \
        return info;                                                                               \
    }                                                                                              \
    const ::engine::TypeInfo& type() const override {                                              \
        return static_type();                                                                      \
    }                                                                                              \
    std::shared_ptr<::engine::Component> clone() const override {                                  \
        return std::make_shared<Class>(*this);                                                     \
    }
