/*
 * Keeps the ids of the pointers held on a control and turns their comings and goings into
 * callbacks and virtual hooks. The press and release lists run for the control as a whole, while
 * the hooks run for single pointers. An id must go down here before its moves, ups or cancels have
 * any effect.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

#include <algorithm>

namespace engine {

// A copy starts unpressed: pointers belong to the original.
Selectable::Selectable(const Selectable& other)
    : Component(other), interactable(other.interactable), on_press(other.on_press),
      on_release(other.on_release), slides(other.slides) {}

bool Selectable::usable() const {
    return interactable && is_active_and_enabled();
}

void Selectable::fire(const std::vector<UiCallback>& callbacks) {
    // A callback may add or remove callbacks; run the list as it was.
    const auto copy = callbacks;
    for (const auto& callback : copy) {
        if (callback) {
            callback();
        }
    }
}

void Selectable::pointer_down(const PointerEvent& event) {
    if (std::find(pointers_.begin(), pointers_.end(), event.id) != pointers_.end()) {
        return;
    }
    pointers_.push_back(event.id);
    // A callback may drop the last owner of this control; the handle keeps it alive until the hook
    // below has run.
    auto keep = shared_from_this();
    // With fingers 1 and 2 down in turn, only finger 1 fires on_press, but both reach pressed_by.
    if (pointers_.size() == 1) {
        fire(on_press);
    }
    pressed_by(event);
}

void Selectable::pointer_move(const PointerEvent& event) {
    if (std::find(pointers_.begin(), pointers_.end(), event.id) != pointers_.end()) {
        dragged_by(event);
    }
}

void Selectable::pointer_up(const PointerEvent& event, bool inside) {
    if (std::find(pointers_.begin(), pointers_.end(), event.id) == pointers_.end()) {
        return;
    }
    auto keep = shared_from_this();
    // The id goes first, so pressed() no longer counts this pointer when released_by runs.
    release(event.id);
    released_by(event, inside);
}

void Selectable::pointer_cancel(int id) {
    if (std::find(pointers_.begin(), pointers_.end(), id) != pointers_.end()) {
        auto keep = shared_from_this();
        // Skips released_by, yet on_release still fires if this was the last pointer, so a held
        // control does not stick.
        release(id);
    }
}

void Selectable::release(int id) {
    pointers_.erase(std::remove(pointers_.begin(), pointers_.end(), id), pointers_.end());
    if (pointers_.empty()) {
        fire(on_release);
    }
}

UiCallback Selectable::call(Component& target, std::string method) {
    // A handle, so that a copied tree's controls call the copied component.
    return [target = target.handle_as<Component>(), method = std::move(method)] {
        if (auto* live = target.get()) {
            if (!live->call(method)) {
                log_warning("{} has no operation {} for a control to call", live->type().name(),
                            method);
            }
        }
    };
}

} // namespace engine
