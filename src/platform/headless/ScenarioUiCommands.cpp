/*
 * Turns scenario lines into finger input on a canvas and reads widgets back as JSON lines. The
 * check functions look only at a line's words, while the run functions also look its object up in
 * the world. Click and drag work out a screen point, ask unreachable() whether a finger there
 * would get to the control, and only then send pointer events through the canvas. An object that
 * is missing or of the wrong kind comes back as a problem, but a control that cannot be reached is
 * an ordinary result, emitted with its reason.
 */
#include "platform/headless/ScenarioUiCommands.hpp"

#include "engine/core/ObjectLookup.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "platform/headless/ScenarioWords.hpp"

#include <cmath>
#include <fmt/format.h>
#include <glm/common.hpp>
#include <optional>
#include <string>

namespace platform {

namespace {

using engine::ScenarioCommand;
using engine::ScenarioContext;
using Problem = ScenarioCommand::Problem;
using Words = std::vector<std::string>;
using ordered_json = nlohmann::ordered_json;

// Clear of the mouse (0) and of the touches (1 and up) that a window routes.
constexpr int scenario_finger = -1;

// Object names may hold spaces, so the first `count` words are put back together with single
// spaces. Drag passes one less than the size to leave its fraction out; `count` must not exceed
// the number of words.
std::string name_in(const Words& words, std::size_t count) {
    return scenario_words::join(Words(words.begin(), words.begin() + count));
}

// A name without a slash passes as it is. With one, every part must be non-empty: "Menu/Play"
// passes, while "/Play", "Menu/" and "Menu//Play" are refused.
Problem check_name(const std::string& name) {
    if (name.find('/') == std::string::npos) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (true) {
        const auto slash = name.find('/', start);
        // On the last part `slash` is npos, and substr cuts the huge count down to the end of the
        // string. After a trailing slash `start` equals the size, which substr allows and answers
        // with an empty part.
        if (name.substr(start, slash - start).empty()) {
            return fmt::format("\"{}\" is not a path of object names: a name in it is empty", name);
        }
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        start = slash + 1;
    }
}

// Fills `problem` only when it returns null, so callers hand `problem` back just in that case.
engine::GameObject* find(const engine::World& world, const std::string& name, Problem& problem) {
    auto* object = engine::find_object(world, name);
    if (!object) {
        problem = name.find('/') == std::string::npos
                      ? fmt::format("there is no live object named \"{}\"", name)
                      : fmt::format("there is no live object at \"{}\"", name);
    }
    return object;
}

// The control a widget belongs to, as the canvas sees it: its own or its
// nearest ancestor's, not looking past the canvas.
const engine::Selectable* owning_control(const engine::GameObject& object,
                                         const engine::GameObject& canvas) {
    for (const auto* up = &object; up; up = up->parent()) {
        if (auto* control = up->get_component<engine::Selectable>()) {
            return control;
        }
        // Tested after the lookup above, so a control on the canvas object itself still counts as
        // an owner.
        if (up == &canvas) {
            break;
        }
    }
    return nullptr;
}

// An enabled control counts even while it is not interactable; failing that, one graphic that
// accepts touches is enough.
bool takes_touches(const engine::GameObject& object) {
    if (auto* control = object.get_component<engine::Selectable>(); control && control->enabled()) {
        return true;
    }
    for (auto* graphic : object.get_components<engine::Graphic>()) {
        if (graphic->accepts_touch()) {
            return true;
        }
    }
    return false;
}

// What stops a finger at this point before it reaches `control`: the topmost
// usable control there, or a touch target that belongs to no control.
std::string cover_at(const engine::Canvas& canvas, glm::vec2 point,
                     const engine::Selectable& control) {
    // unreachable() calls this only once hit_test has missed `control`, so a hit here is some
    // other control.
    if (auto* hit = canvas.hit_test(point)) {
        return hit->game_object().name();
    }
    const auto order = canvas.draw_order();
    // Walks the draw order backwards, since what is drawn last lies on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto& object = **it;
        auto* rect = object.get_component<engine::RectTransform>();
        if (!rect || !takes_touches(object) || !rect->screen_rect().contains(point)) {
            continue;
        }
        const auto* owner = owning_control(object, canvas.game_object());
        // A part of `control` itself also ends the search, and the part's own name is then given.
        if (!owner || owner == &control) {
            return object.name();
        }
        // A control that is not usable does not end the search; whatever lies beneath it is looked
        // at next.
        if (owner->usable()) {
            return owner->game_object().name();
        }
    }
    return "nothing";
}

// Why a finger put down at `point` would not reach the control; the canvas it
// would go through otherwise.
Problem unreachable(const engine::Selectable& control, const engine::RectTransform* rect,
                    glm::vec2 point, engine::Canvas*& canvas) {
    // Set before any check, so callers may use `canvas` only when no problem comes back. The first
    // reason that applies wins: a hidden control that is also off screen reports "hidden".
    canvas = rect ? rect->canvas() : nullptr;
    if (!control.game_object().active_in_hierarchy()) {
        return "hidden";
    }
    if (!canvas) {
        return "no canvas";
    }
    if (!canvas->is_active_and_enabled()) {
        return "hidden";
    }
    if (!control.interactable || !control.enabled()) {
        return "not interactable";
    }
    // `rect` can be read from here on, because a canvas was found and that takes a non-null
    // `rect`.
    if (rect->screen_rect().width() <= 0 || rect->screen_rect().height() <= 0) {
        return "no size";
    }
    if (!canvas->screen_rect().contains(point)) {
        return "off screen";
    }
    if (canvas->hit_test(point) != &control) {
        return "covered by " + cover_at(*canvas, point, control);
    }
    return std::nullopt;
}

// An empty `missed` means success and leaves "reason" out. Drag lines carry their success under
// "clicked" too.
ordered_json outcome_line(const char* kind, const std::string& name, const Problem& missed) {
    ordered_json line;
    line["kind"] = kind;
    line["name"] = name;
    line["clicked"] = !missed;
    if (missed) {
        line["reason"] = *missed;
    }
    return line;
}

Problem click(ScenarioContext& context) {
    const std::string name = name_in(context.words, context.words.size());
    Problem problem;
    auto* found = find(context.world, name, problem);
    if (!found) {
        return problem;
    }
    auto& object = *found;
    auto* control = object.get_component<engine::Selectable>();
    if (!control) {
        return fmt::format("\"{}\" has no control to click", name);
    }
    auto* rect = object.get_component<engine::RectTransform>();
    // Without a rect the zero point is never tested, as unreachable() stops at "hidden" or "no
    // canvas" first.
    const glm::vec2 centre = rect ? rect->screen_rect().centre() : glm::vec2(0.0f);
    engine::Canvas* canvas = nullptr;
    const Problem missed = unreachable(*control, rect, centre, canvas);
    if (!missed) {
        canvas->pointer_down(centre, scenario_finger);
        canvas->pointer_up(centre, scenario_finger);
    }
    context.emit(outcome_line("click", name, missed));
    return std::nullopt;
}

bool is_horizontal(engine::SlideDirection direction) {
    return direction == engine::SlideDirection::LeftToRight ||
           direction == engine::SlideDirection::RightToLeft;
}

// Coordinates are taken to grow rightwards and upwards, so these two directions run from the
// rectangle's max to its min.
bool is_reversed(engine::SlideDirection direction) {
    return direction == engine::SlideDirection::RightToLeft ||
           direction == engine::SlideDirection::TopToBottom;
}

// The point that stands for this fraction of the control's travel; on a
// scrollbar, where the handle's centre goes.
glm::vec2 point_along(const engine::RangeControl& control, const engine::Rect& rect,
                      float fraction) {
    // Take a rect from x 100 to 300 and a fraction of 0.2. A left-to-right slider gives 100 + 0.2
    // * 200 = 140. A scrollbar with a handle size of 0.25 has a margin of 25, so its handle's
    // centre travels only 150 and the point is 100 + 25 + 30 = 155. Right to left, `along` becomes
    // 0.8 and the scrollbar's point 245.
    const int axis = is_horizontal(control.direction) ? 0 : 1;
    const float length = rect.size()[axis];
    float margin = 0.0f;
    if (auto* bar = dynamic_cast<const engine::Scrollbar*>(&control)) {
        margin = length * bar->handle_size() * 0.5f;
    }
    const float along = is_reversed(control.direction) ? 1.0f - fraction : fraction;
    // The other axis stays at the middle of the control.
    glm::vec2 point = rect.centre();
    point[axis] = rect.min[axis] + margin + along * (length - 2.0f * margin);
    return point;
}

// Needs at least one word, as it reads the last one. Both 0 and 1 are allowed, and what precedes
// the fraction is the name.
Problem check_drag(const Words& words) {
    auto fraction = scenario_words::parse_number(words.back());
    if (!fraction || *fraction < 0 || *fraction > 1) {
        return fmt::format("drag takes a fraction from 0 to 1 after the name, not \"{}\"",
                           words.back());
    }
    return check_name(name_in(words, words.size() - 1));
}

Problem drag(ScenarioContext& context) {
    const std::string name = name_in(context.words, context.words.size() - 1);
    // Dereferenced without a test: this relies on check_drag having accepted the same words.
    const auto fraction = static_cast<float>(*scenario_words::parse_number(context.words.back()));
    Problem problem;
    auto* found = find(context.world, name, problem);
    if (!found) {
        return problem;
    }
    auto& object = *found;
    auto* control = object.get_component<engine::RangeControl>();
    if (!control) {
        return fmt::format("\"{}\" has no scrollbar or slider to drag", name);
    }
    auto* rect = object.get_component<engine::RectTransform>();
    glm::vec2 target(0.0f);
    glm::vec2 landing(0.0f);
    if (rect) {
        const engine::Rect bounds = rect->screen_rect();
        target = point_along(*control, bounds, fraction);
        // The far edge belongs to the next rectangle: land just inside it and
        // slide the rest of the way.
        landing = glm::min(target, glm::vec2(std::nextafter(bounds.max.x, bounds.min.x),
                                             std::nextafter(bounds.max.y, bounds.min.y)));
    }
    engine::Canvas* canvas = nullptr;
    // Reach is judged where the finger goes down, not at `target`, which may lie on the far edge
    // and so outside the rectangle.
    const Problem missed = unreachable(*control, rect, landing, canvas);
    if (!missed) {
        canvas->pointer_down(landing, scenario_finger);
        // For a slider from x 100 to 300 and a fraction of 1, the finger lands just below 300 and
        // this move takes it to 300. Elsewhere the two points are equal and no move is sent.
        if (landing != target) {
            canvas->pointer_move(target, scenario_finger);
        }
        canvas->pointer_up(target, scenario_finger);
    }
    auto line = outcome_line("drag", name, missed);
    // Read after the finger is lifted, so it shows the result of the drag; after a miss it is the
    // value the control already had.
    line["value"] = control->value();
    context.emit(std::move(line));
    return std::nullopt;
}

// Controls first, then what the object shows; an image that holds other
// widgets is a panel with a background.
const char* widget_kind(const engine::GameObject& object) {
    // The order decides for objects with several components: a button that also has an image is a
    // "button".
    if (object.get_component<engine::Button>()) {
        return "button";
    }
    if (object.get_component<engine::Scrollbar>()) {
        return "scrollbar";
    }
    if (object.get_component<engine::Slider>()) {
        return "slider";
    }
    if (object.get_component<engine::Text>()) {
        return "text";
    }
    if (object.get_component<engine::Image>()) {
        // Only direct children are looked at, and those without a RectTransform do not make a
        // panel.
        for (const auto* child : object.children()) {
            if (child->get_component<engine::RectTransform>()) {
                return "panel";
            }
        }
        return "image";
    }
    return "panel";
}

// The object's own label, or a button's caption.
const engine::Text* text_of(const engine::GameObject& object) {
    if (auto* own = object.get_component<engine::Text>()) {
        return own;
    }
    // The first direct child with a text gives the caption; other controls get no text from their
    // children.
    if (object.get_component<engine::Button>()) {
        for (const auto* child : object.children()) {
            if (auto* caption = child->get_component<engine::Text>()) {
                return caption;
            }
        }
    }
    return nullptr;
}

Problem print_widget(ScenarioContext& context) {
    const std::string name = name_in(context.words, context.words.size());
    Problem problem;
    auto* found = find(context.world, name, problem);
    if (!found) {
        return problem;
    }
    auto& object = *found;
    // A canvas is let through even without a RectTransform, and prints as a widget like the rest.
    if (!object.get_component<engine::RectTransform>() && !object.get_component<engine::Canvas>()) {
        return fmt::format("\"{}\" is not a widget: it has no RectTransform", name);
    }
    const std::string kind = widget_kind(object);
    ordered_json line;
    line["kind"] = "widget";
    line["name"] = name;
    line["widget"] = kind;
    line["active"] = object.active_in_hierarchy();
    auto* control = object.get_component<engine::Selectable>();
    if (control) {
        line["interactable"] = control->interactable;
    }
    if (auto* text = text_of(object)) {
        line["text"] = text->displayed_text();
    }
    // The kind is "image" only when widget_kind() found an Image, so the lookup below cannot be
    // null.
    if (kind == "image") {
        line["fill"] = object.get_component<engine::Image>()->fill_amount();
    }
    // The cast of a null `control` is null as well, so objects without a control simply get no
    // "value".
    if (auto* range = dynamic_cast<engine::RangeControl*>(control)) {
        line["value"] = range->value();
    }
    context.emit(std::move(line));
    return std::nullopt;
}

Problem print_scene(ScenarioContext& context) {
    const std::string& scene = context.world.active_scene();
    ordered_json line;
    line["kind"] = "scene";
    // A default-made JSON value is null, so a world with no active scene prints null and not an
    // empty string.
    line["name"] = scene.empty() ? ordered_json() : ordered_json(scene);
    context.emit(std::move(line));
    return std::nullopt;
}

} // namespace

// Drag has its own check because its last word is a fraction; name_check would take that word as
// part of the name. Print-scene reads no words and has no check.
std::vector<ScenarioCommand> ui_scenario_commands() {
    auto name_check = [](const Words& words) { return check_name(scenario_words::join(words)); };
    return {
        {"click", 1, 99, name_check, click},
        {"drag", 2, 99, check_drag, drag},
        {"print-widget", 1, 99, name_check, print_widget},
        {"print-scene", 0, 0, {}, print_scene},
    };
}

} // namespace platform
