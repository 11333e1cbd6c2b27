/*
 * Sizes a UI canvas to the screen and routes pointers to the controls on it. A press is hit-tested
 * against the draw order from the top down, and the control it finds is captured under the
 * pointer's id; later moves and the release go to that capture, wherever the pointer is by then.
 * Captures are handles, checked before each use, because a control can be destroyed while it is
 * held. The same draw order serves drawing and touch, so what is seen on top is also asked first.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/core/World.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

namespace engine {

namespace {

// Parents come before their children and siblings keep their order, so later entries lie on top.
// An inactive or destroyed object drops its whole subtree.
void collect(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.active_in_hierarchy() || object.is_destroyed()) {
        return;
    }
    out.push_back(&object);
    for (auto* child : object.children()) {
        collect(*child, out);
    }
}

// The control a widget belongs to: its own or its nearest ancestor's, not
// looking past the canvas.
Selectable* owning_control(const GameObject& object, const GameObject& canvas_object) {
    for (const GameObject* up = &object; up; up = up->parent()) {
        if (auto* control = up->get_component<Selectable>()) {
            return control;
        }
        if (up == &canvas_object) {
            break;
        }
    }
    return nullptr;
}

// A control that is disabled does not count by itself, but a graphic on the same object that
// accepts touches still does.
bool takes_touches(const GameObject& object) {
    if (auto* control = object.get_component<Selectable>(); control && control->enabled()) {
        return true;
    }
    for (auto* graphic : object.get_components<Graphic>()) {
        if (graphic->accepts_touch()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Held pointers belong to the original.
Canvas::Canvas(const Canvas& other)
    : Component(other), reference_resolution(other.reference_resolution),
      sort_order(other.sort_order), keyboard_navigation(other.keyboard_navigation),
      screen_size_(other.screen_size_) {}

glm::vec2 Canvas::screen_size() const {
    if (screen_size_) {
        return *screen_size_;
    }
    if (auto* screen = world().service<Screen>()) {
        return screen->size();
    }
    return reference_resolution;
}

Rect Canvas::screen_rect() const {
    // A size set on the canvas itself wins and starts at the origin; only without one does the
    // screen's safe area apply.
    if (!screen_size_) {
        if (auto* screen = world().service<Screen>()) {
            return {screen->safe_min(), screen->safe_min() + screen->safe_size()};
        }
    }
    return {glm::vec2(0.0f), screen_size()};
}

float Canvas::scale_factor() const {
    // Guards the divisions below against a zero or negative reference.
    if (reference_resolution.x <= 0.0f || reference_resolution.y <= 0.0f) {
        return 1.0f;
    }
    // By the height, unless the screen is narrower than the reference: then
    // by the width, so a layout made for 16:9 still fits across a 4:3 or a
    // square screen and only gains height.
    const glm::vec2 screen = screen_rect().size();
    // With a 1920x1080 reference, a 1024x768 screen gives 0.711 by height and 0.533 by width; the
    // smaller one, 0.533, keeps the full width visible.
    return std::min(screen.y / reference_resolution.y, screen.x / reference_resolution.x);
}

std::vector<GameObject*> Canvas::draw_order() const {
    std::vector<GameObject*> order;
    collect(game_object(), order);
    return order;
}

Rect Canvas::touch_rect(const RectTransform& control) const {
    Rect rect = control.screen_rect();
    const auto* screen = screen_size_ ? nullptr : world().service<Screen>();
    const float smallest = screen ? screen->smallest_target() : 0.0f;
    // Half of what is missing goes on each side, so the centre stays put: a 30x60 control with a
    // smallest target of 44 grows by 7 left and right to 44x60, and its height is left alone.
    const glm::vec2 grow = glm::max(glm::vec2(smallest) - rect.size(), glm::vec2(0.0f)) * 0.5f;
    return {rect.min - grow, rect.max + grow};
}

Selectable* Canvas::hit_test(glm::vec2 point) const {
    if (!is_active_and_enabled()) {
        return nullptr;
    }
    const auto order = draw_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const GameObject& object = **it;
        auto* rect = object.get_component<RectTransform>();
        if (!rect || !takes_touches(object)) {
            continue;
        }
        // Only the control's own object gets the enlarged area; a graphic elsewhere in its subtree
        // is tested at its drawn size.
        const bool is_control = object.get_component<Selectable>() != nullptr;
        if (!(is_control ? touch_rect(*rect) : rect->screen_rect()).contains(point)) {
            continue;
        }
        Selectable* control = owning_control(object, game_object());
        // A touchable graphic that belongs to no control, such as a panel's background, ends the
        // search, so a press does not reach what lies beneath it.
        if (!control) {
            return nullptr;
        }
        if (control->usable()) {
            return control;
        }
    }
    return nullptr;
}

bool Canvas::pointer_down(glm::vec2 point, int id) {
    if (auto held = captures_.find(id); held != captures_.end()) {
        // A second down without an up: the platform lost the up.
        if (auto* control = held->second.get()) {
            control->pointer_cancel(id);
        }
        captures_.erase(held);
    }
    Selectable* control = hit_test(point);
    if (auto* navigator = world().service<FocusNavigator>()) {
        // Told before the control is, and also when the press hit nothing, in which case control
        // is null.
        navigator->pointer_pressed(*this, control);
    }
    if (!control) {
        return false;
    }
    // Recorded before the control hears of the press, so a handler that calls back into this
    // canvas already finds the pointer held.
    captures_[id] = control->handle_as<Selectable>();
    control->pointer_down({id, point});
    return true;
}

void Canvas::pointer_move(glm::vec2 point, int id) {
    auto* control = captured_by(id);
    if (!control) {
        return;
    }
    // The hold passes on only when both controls have slides set; otherwise the first keeps the
    // pointer until it is released.
    if (Selectable* under = hit_test(point);
        control->slides && under && under != control && under->slides) {
        // Over nothing the finger keeps what it holds: a thumb drifts off a pad's edge.
        control->pointer_cancel(id);
        captures_[id] = under->handle_as<Selectable>();
        under->pointer_down({id, point});
        return;
    }
    control->pointer_move({id, point});
}

bool Canvas::pointer_up(glm::vec2 point, int id) {
    auto held = captures_.find(id);
    if (held == captures_.end()) {
        return false;
    }
    // The handle is copied and the capture erased first, so the id is already free when the
    // control's handlers run and a repeated up returns false.
    Handle<Selectable> control = held->second;
    captures_.erase(held);
    if (auto* live = control.get()) {
        // The release always reaches the control, so a hold control whose
        // panel was hidden under the finger does not stay held.
        live->pointer_up({id, point}, hit_test(point) == live);
    }
    // True even if the control has died since: the press was taken by this canvas, and so is its
    // release.
    return true;
}

void Canvas::cancel_pointers() {
    // Works from a moved-out copy, so a handler that changes captures_ cannot disturb the loop.
    // The clear() is needed because a moved-from map has no guaranteed content.
    auto held = std::move(captures_);
    captures_.clear();
    for (auto& [id, control] : held) {
        if (auto* live = control.get()) {
            live->pointer_cancel(id);
        }
    }
}

Selectable* Canvas::captured_by(int id) const {
    auto held = captures_.find(id);
    return held == captures_.end() ? nullptr : held->second.get();
}

std::vector<Canvas*> Canvas::in_input_order(const World& world) {
    // Of two canvases with the same order, the later one in the scene is on top.
    std::vector<Canvas*> canvases;
    const auto all = world.find_components<Canvas>();
    // Walking backwards puts later canvases first, and the stable sort keeps that among equals: C
    // with order 5, then A and B with order 0, come out as C, B, A.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->enabled()) {
            canvases.push_back(*it);
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sort_order > b->sort_order;
    });
    return canvases;
}

void Canvas::describe(TypeBuilder<Canvas>& type) {
    type.field("reference_resolution", &Canvas::reference_resolution)
        .field("sort_order", &Canvas::sort_order)
        .field("keyboard_navigation", &Canvas::keyboard_navigation)
        .property("screen_size", [](const Canvas& canvas) { return canvas.screen_size(); });
}

} // namespace engine
