/*
 * Shows pop-ups as copies inside slot objects parented to this one, with the order of the children
 * serving as their age. A call to show builds and fills a slot, schedules its end and then has
 * make_room_for push older slots up. The queries walk the same children and skip destroyed slots.
 * There is no separate list, so any other child of this object would be handled as a slot too.
 */
#include "game/presentation/PopUpStack.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace game {
namespace {

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons: rectangles that only share an edge do not overlap, so touching slots
    // stay where they are.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

engine::RectTransform& rect_of(engine::GameObject& object) {
    auto* rect = object.get_component<engine::RectTransform>();
    return rect ? *rect : object.add_component<engine::RectTransform>();
}

// The size a widget has on a 1280x720 screen, stretched or not.
glm::vec2 reference_size(const engine::GameObject& original) {
    const auto* rect = original.get_component<engine::RectTransform>();
    if (!rect) {
        return glm::vec2(100.0f);
    }
    // With equal anchors size_delta is the size itself. With stretched ones it is relative to the
    // parent, so the screen size is divided by the canvas scale: 300 pixels at scale 1.5 give 200.
    if (rect->anchor_min == rect->anchor_max) {
        return rect->size_delta;
    }
    const auto* canvas = rect->canvas();
    const float scale = canvas ? canvas->scale_factor() : 1.0f;
    return rect->screen_rect().size() / (scale > 0.0f ? scale : 1.0f);
}

} // namespace

engine::GameObject& PopUpStack::show(const engine::GameObject& original, glm::vec2 at) {
    auto& slot = world().create_object("PopUp Slot", &game_object());
    auto& place = slot.add_component<engine::RectTransform>();
    place.set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
    place.size_delta = reference_size(original);
    place.set_screen_position(at);

    auto& copy = world().instantiate(original, &slot);
    // A copy of an inactive original would start inactive too.
    copy.set_active(true);
    auto& inside = rect_of(copy);
    // Replaces the anchors and offset copied from the original, so the copy starts centred in its
    // slot and the slot alone sets the place on screen.
    inside.set_anchors(glm::vec2(0.5f), glm::vec2(0.5f));
    inside.pivot = glm::vec2(0.5f);
    inside.anchored_position = glm::vec2(0.0f);
    inside.size_delta = place.size_delta;
    if (auto* animation = copy.get_component<engine::AnimationController>()) {
        animation->play("PopUp");
    }
    // Destroys wait for game time, not for their object: nothing that
    // happens to the car or the display can keep a pop-up up.
    world().destroy(slot, lifetime);
    make_room_for(slot);
    return copy;
}

std::vector<engine::GameObject*> PopUpStack::slots_newest_first() const {
    std::vector<engine::GameObject*> slots;
    const auto& children = game_object().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A destroyed slot can still be listed as a child and must not take up room.
        if (!(*it)->is_destroyed()) {
            slots.push_back(*it);
        }
    }
    return slots;
}

void PopUpStack::make_room_for(engine::GameObject& newest) {
    const auto* canvas = rect_of(newest).canvas();
    // The gap is in reference pixels but the rectangles are in screen pixels: 6 at scale 1.5
    // becomes 9.
    const float spacing = gap * (canvas ? canvas->scale_factor() : 1.0f);
    const float top = rect_of(game_object()).screen_rect().max.y;
    // The new slot counts as placed from the start and does not move. Older ones follow from
    // newest to oldest, each fitted around those already placed.
    std::vector<engine::Rect> placed{rect_of(newest).screen_rect()};
    for (auto* slot : slots_newest_first()) {
        if (slot == &newest) {
            continue;
        }
        auto& place = rect_of(*slot);
        // Upward only, past every newer one it would cover.
        for (bool moved = true; moved;) {
            moved = false;
            const engine::Rect rect = place.screen_rect();
            for (const auto& other : placed) {
                if (overlap(rect, other)) {
                    // Puts the bottom edge one spacing above the other's top: with that top at
                    // 200, a bottom at 180 and spacing 9, the slot rises 29 to 209.
                    const float rise = other.max.y + spacing - rect.min.y;
                    place.set_screen_position(place.screen_position() + glm::vec2(0.0f, rise));
                    moved = true;
                    // The measured rectangle is out of date after a move, so the scan starts again
                    // with a fresh one.
                    break;
                }
            }
        }
        if (place.screen_rect().max.y > top) {
            world().destroy(*slot);
            // A slot that goes early is not added to placed, so it pushes no older one.
            continue;
        }
        placed.push_back(place.screen_rect());
    }
}

std::vector<engine::GameObject*> PopUpStack::shown() const {
    std::vector<engine::GameObject*> copies;
    for (auto* slot : game_object().children()) {
        if (!slot->is_destroyed() && !slot->children().empty()) {
            copies.push_back(slot->children().front());
        }
    }
    return copies;
}

std::vector<std::string> PopUpStack::shown_texts() const {
    std::vector<std::string> texts;
    for (const auto* copy : shown()) {
        const auto* label = copy->get_component_in_children<engine::Text>(true);
        // A copy without a label gives an empty string, which keeps this list in step with
        // shown().
        texts.push_back(label ? label->text : std::string());
    }
    return texts;
}

void PopUpStack::describe(engine::TypeBuilder<PopUpStack>& type) {
    type.field("gap", &PopUpStack::gap).property("shown", [](const PopUpStack& self) {
        return self.shown_texts();
    });
}

} // namespace game
