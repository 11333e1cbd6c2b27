#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Component;

namespace detail {

// While a live object tree is copied, every handle copied along with it is
// noted here so that it can be pointed at the copy of its target afterwards.
struct CloneContext {
    struct Pending {
        void* handle;
        void (*retarget)(void* handle, const CloneContext& context);
    };
    std::vector<Pending> pending;

    virtual ~CloneContext() = default;
    virtual std::shared_ptr<GameObject> copy_of(const GameObject* original) const = 0;
    virtual std::shared_ptr<Component> copy_of(const Component* original) const = 0;
};

CloneContext* active_clone_context();

} // namespace detail

// A weak reference to an object or component owned by the world. It reads as
// empty once its target has been destroyed.
template <class T> class Handle {
public:
    using element_type = T;

    Handle() = default;
    Handle(std::nullptr_t) {}
    explicit Handle(std::weak_ptr<T> target) : target_(std::move(target)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : target_(other.weak()) {
        note_copy();
    }
    Handle(const Handle& other) : target_(other.target_) { note_copy(); }
    Handle(Handle&&) noexcept = default;
    Handle& operator=(const Handle&) = default;
    Handle& operator=(Handle&&) noexcept = default;
    ~Handle() = default;

    T* get() const { return target_.lock().get(); }
    T* operator->() const {
        T* target = get();
        assert(target && "dereferenced an empty handle");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return !target_.expired(); }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return target_.expired(); }
    void reset() { target_.reset(); }
    const std::weak_ptr<T>& weak() const { return target_; }

private:
    void note_copy() {
        if (auto* context = detail::active_clone_context()) {
            context->pending.push_back({this, &Handle::retarget});
        }
    }

    static void retarget(void* self, const detail::CloneContext& context) {
        auto& handle = *static_cast<Handle*>(self);
        const T* original = handle.get();
        if (!original) {
            return;
        }
        if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
            if (auto copy = context.copy_of(original)) {
                handle.target_ = copy;
            }
        } else {
            if (auto copy = context.copy_of(static_cast<const Component*>(original))) {
                handle.target_ = std::dynamic_pointer_cast<T>(copy);
            }
        }
    }

    std::weak_ptr<T> target_;
};

} // namespace engine
