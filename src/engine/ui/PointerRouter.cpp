/*
 * Routes each pointer by its id: a press is offered to the canvases in input order, and the one
 * that accepts it is recorded as the owner. Later moves and the release go straight to that owner
 * without a new search, and the release ends the ownership. Live and replayed events share this
 * path, so the observer is told of both.
 */
#include "engine/ui/PointerRouter.hpp"

#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"

namespace engine {
namespace {

InputEvent::Kind kind_of(PointerRouter::Phase phase) {
    switch (phase) {
    case PointerRouter::Phase::Down:
        return InputEvent::Kind::PointerDown;
    case PointerRouter::Phase::Move:
        return InputEvent::Kind::PointerMove;
    case PointerRouter::Phase::Up:
        break;
    }
    return InputEvent::Kind::PointerUp;
}

} // namespace

void PointerRouter::pointer(World& world, int id, glm::vec2 at, Phase phase) {
    // A pointer no canvas holds reaches nothing when it moves or comes up.
    if (observer_ && (phase == Phase::Down || owners_.contains(id))) {
        // A press is reported before any canvas has been asked, so the observer also hears of one
        // that none accepts.
        observer_(InputEvent::pointer_event(kind_of(phase), id, at));
    }
    if (phase == Phase::Down) {
        for (auto* canvas : Canvas::in_input_order(world)) {
            if (canvas->pointer_down(at, id)) {
                owners_[id] = handle_of(*canvas);
                return;
            }
        }
        return;
    }
    auto owner = owners_.find(id);
    if (owner == owners_.end()) {
        return;
    }
    // When the handle yields no canvas the event is dropped, yet a release still removes the entry
    // below.
    if (auto* canvas = owner->second.get()) {
        if (phase == Phase::Move) {
            canvas->pointer_move(at, id);
        } else {
            canvas->pointer_up(at, id);
        }
    }
    if (phase == Phase::Up) {
        owners_.erase(owner);
    }
}

void PointerRouter::cancel_all(World& world) {
    if (observer_) {
        observer_(InputEvent::of(InputEvent::Kind::CancelPointers));
    }
    for (auto* canvas : Canvas::in_input_order(world)) {
        canvas->cancel_pointers();
    }
    // With the owners forgotten, a later move or release of a cancelled pointer finds no entry and
    // is ignored until its next press.
    owners_.clear();
}

bool PointerRouter::apply(World& world, const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
    case Kind::PointerDown:
        pointer(world, event.pointer, event.at, Phase::Down);
        return true;
    case Kind::PointerMove:
        pointer(world, event.pointer, event.at, Phase::Move);
        return true;
    case Kind::PointerUp:
        pointer(world, event.pointer, event.at, Phase::Up);
        return true;
    case Kind::CancelPointers:
        cancel_all(world);
        return true;
    default:
        return false;
    }
}

} // namespace engine
