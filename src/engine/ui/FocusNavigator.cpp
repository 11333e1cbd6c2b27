/*
 * Moves a focus mark between the controls of one canvas by keyboard, and fires the screen's back
 * action. begin_frame turns key presses into moves and hands each to navigate, which clicks a
 * button, nudges a range or picks another control. The focus is held as a handle and tested again
 * on each read, so a control that is gone or covered reads as no focus. Pointer presses share it,
 * hiding the mark while choosing where the keys resume.
 */
#include "engine/ui/FocusNavigator.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/BackAction.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RangeControl.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

namespace engine {
namespace {

Rect rect_of(const Selectable& control) {
    auto* transform = control.game_object().get_component<RectTransform>();
    return transform ? transform->screen_rect() : Rect{};
}

// How far `to` lies from `from` going `way`; nothing when it does not lie that
// way. The distance along the way, plus twice the gap across it (none when
// the two overlap across it, so a wide bar just below counts as straight
// below), plus a little of the centres' offset across to part ties.
std::optional<float> distance_towards(const Rect& from, const Rect& to, glm::vec2 way) {
    const glm::vec2 delta = to.centre() - from.centre();
    const float along = glm::dot(delta, way);
    // A neighbour in the same row a few pixels higher is not "up".
    const float least = std::max(1.0f, 0.25f * glm::dot(from.size(), glm::abs(way)));
    // For a control 40 high, going up, the least is 10: a neighbour whose centre is 6 higher is
    // passed over.
    if (along < least) {
        return std::nullopt;
    }
    const glm::vec2 across(std::abs(way.y), std::abs(way.x));
    const float gap = std::max({0.0f, glm::dot(to.min, across) - glm::dot(from.max, across),
                                glm::dot(from.min, across) - glm::dot(to.max, across)});
    const float offset = std::abs(glm::dot(delta, across));
    // With 60 along, a gap of 10 and centres 40 apart across, this gives 60 + 20 + 10 = 90.
    return along + 2.0f * gap + 0.25f * offset;
}

// A tenth of the range the way the key points on the drawn bar; at least one
// on a slider of whole numbers, which would round a smaller step away.
void nudge(RangeControl& range, float sign) {
    const double min = range.min_value();
    const double span = range.max_value() - min;
    // Nothing to move over, and a zero step would divide by zero below.
    if (span <= 0.0) {
        return;
    }
    double step = span / 10.0;
    if (auto* slider = dynamic_cast<Slider*>(&range); slider && slider->whole_numbers()) {
        // A range of 0 to 25 gives 2.5, rounded to 3; 0 to 3 gives 0.3, which rounds to 0 and is
        // raised to 1.
        step = std::max(1.0, std::round(step));
    }
    if (range.direction == SlideDirection::RightToLeft) {
        sign = -sign;
    }
    double value = range.value() + sign * step;
    // Land on the steps themselves (0.8, not 0.79999995), so a volume set by
    // keys is stored as the person counted it.
    const double steps = (value - min) / step;
    // A value off the grid keeps its offset: 0.75 on 0 to 1 becomes 0.85, which is 8.5 steps, and
    // is not snapped.
    if (std::abs(steps - std::round(steps)) < 1e-3) {
        value = min + std::round(steps) * step;
    }
    range.set_value(static_cast<float>(value));
}

} // namespace

// Calling this again returns the navigator already there. The world holds it twice: as a system,
// and as a service, which is where Canvas::pointer_down looks it up.
FocusNavigator& FocusNavigator::install(World& world) {
    if (auto* existing = world.service<FocusNavigator>()) {
        return *existing;
    }
    auto navigator = std::make_shared<FocusNavigator>();
    world.add_system(navigator);
    world.set_service<FocusNavigator>(navigator);
    return *navigator;
}

Canvas* FocusNavigator::navigable_canvas(const World& world) {
    for (auto* canvas : Canvas::in_input_order(world)) {
        if (canvas->keyboard_navigation) {
            return canvas;
        }
    }
    return nullptr;
}

// The hit test at the centre leaves out a control that is covered there, such as one behind an
// open dialog of the same canvas.
bool FocusNavigator::focusable(const Canvas& canvas, const Selectable& control) {
    if (!control.usable() || control.game_object().is_destroyed() ||
        !control.game_object().get_component<RectTransform>()) {
        return false;
    }
    const glm::vec2 centre = rect_of(control).centre();
    return canvas.screen_rect().contains(centre) && canvas.hit_test(centre) == &control;
}

std::vector<Selectable*> FocusNavigator::focusables(const Canvas& canvas) {
    std::vector<Selectable*> found;
    for (auto* object : canvas.draw_order()) {
        for (auto* control : object->get_components<Selectable>()) {
            if (focusable(canvas, *control)) {
                found.push_back(control);
            }
        }
    }
    return found;
}

BackAction* FocusNavigator::back_action(const Canvas& canvas) {
    const auto order = canvas.draw_order();
    for (auto object = order.rbegin(); object != order.rend(); ++object) {
        const auto actions = (*object)->get_components<BackAction>();
        for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
            if ((*action)->enabled()) {
                return *action;
            }
        }
    }
    return nullptr;
}

// focused_ itself is not cleared here: a control hidden for a while gets its focus back once it is
// focusable again, unless focus was moved meanwhile.
Selectable* FocusNavigator::focused() const {
    auto* control = focused_.get();
    if (!control) {
        return nullptr;
    }
    const auto* canvas = navigable_canvas(control->world());
    return canvas && focusable(*canvas, *control) ? control : nullptr;
}

bool FocusNavigator::focus_visible() const {
    return visible_ && focused();
}

// A press on empty space hides the mark but leaves the focus where it was.
void FocusNavigator::pointer_pressed(const Canvas& canvas, Selectable* control) {
    visible_ = false;
    if (control && canvas.keyboard_navigation) {
        focused_ = control->handle_as<Selectable>();
    }
}

void FocusNavigator::begin_frame(World& world) {
    const auto* input = world.service<Input>();
    if (!input) {
        return;
    }
    // The keys are read before a move runs, and moves run in this order when several go down in
    // one frame.
    const std::pair<bool, Move> moves[] = {
        {input->get_key_down(Key::Tab), Move::Next},
        {input->get_key_down(Key::LeftArrow), Move::Left},
        {input->get_key_down(Key::RightArrow), Move::Right},
        {input->get_key_down(Key::UpArrow), Move::Up},
        {input->get_key_down(Key::DownArrow), Move::Down},
        {input->get_key_down(Key::Return) || input->get_key_down(Key::Space), Move::Press},
    };
    for (const auto& [pressed, move] : moves) {
        // Found again for each key: a click may have opened another canvas.
        if (auto* canvas = pressed ? navigable_canvas(world) : nullptr) {
            navigate(*canvas, move);
        }
    }
    if (input->get_key_down(Key::Escape) || input->get_key_down(Key::Back)) {
        if (auto* canvas = navigable_canvas(world)) {
            if (auto* back = back_action(*canvas)) {
                back->fire();
            }
        }
    }
}

// The first key only shows the mark, even Return: with no focus it lands on the first focusable
// control, with a hidden one it stays put. The next key acts, so nothing is clicked unseen.
void FocusNavigator::navigate(Canvas& canvas, Move move) {
    Selectable* current = focused();
    if (!current) {
        const auto all = focusables(canvas);
        focused_ = all.empty() ? Handle<Selectable>() : all.front()->handle_as<Selectable>();
        visible_ = true;
        return;
    }
    if (!visible_) {
        visible_ = true;
        return;
    }
    auto* range = dynamic_cast<RangeControl*>(current);
    glm::vec2 way(0.0f);
    switch (move) {
    case Move::Press:
        if (auto* button = dynamic_cast<Button*>(current)) {
            button->click();
        }
        return;
    case Move::Next: {
        const auto all = focusables(canvas);
        const auto at = std::find(all.begin(), all.end(), current);
        // Wraps from the last to the first. The list holds at least the current control, since
        // begin_frame passes the canvas that focused() checked it against, so begin() can be
        // dereferenced.
        const auto next = at == all.end() || at + 1 == all.end() ? all.begin() : at + 1;
        focused_ = (*next)->handle_as<Selectable>();
        return;
    }
    case Move::Left:
    case Move::Right:
        // A range uses Left and Right for its value, so focus leaves it by Up, Down or Tab.
        if (range) {
            nudge(*range, move == Move::Right ? 1.0f : -1.0f);
            return;
        }
        way = {move == Move::Right ? 1.0f : -1.0f, 0.0f};
        break;
    case Move::Up:
        way = {0.0f, 1.0f};
        break;
    case Move::Down:
        way = {0.0f, -1.0f};
        break;
    }
    const Rect from = rect_of(*current);
    Selectable* best = nullptr;
    float best_distance = 0.0f;
    for (auto* candidate : focusables(canvas)) {
        if (candidate == current) {
            continue;
        }
        const auto distance = distance_towards(from, rect_of(*candidate), way);
        // On equal distances the earlier in draw order stays.
        if (distance && (!best || *distance < best_distance)) {
            best = candidate;
            best_distance = *distance;
        }
    }
    if (best) {
        focused_ = best->handle_as<Selectable>();
    }
}

} // namespace engine
