/*
 * Builds a tree of live widgets from a JSON screen description and connects it to the components
 * given as targets. load() parses the text, merges the file's styles over the shared ones, picks
 * the root, then builds the widgets depth first; back actions, panel animations, wires and values
 * follow, because they look up widgets or targets by name. A Build object travels through these
 * steps with the world, the targets, the styles and the file name, and reads each JSON value
 * through checks that throw ScreenError with the file and the place in it. When such an error
 * stops the building of the widgets or a later step, load() destroys the widgets it added and
 * throws again.
 */
#include "engine/ui/ScreenLoader.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/BackAction.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/KeyShortcut.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <set>

namespace engine {
namespace {

using json = nlohmann::json;
using Pointer = json::json_pointer;

// Given to the canvas object and to each widget object, so a whole screen sits on one layer.
constexpr int ui_layer = 5;

// Checked after styles are merged in, so a style may hold only these keys too. The list is shared
// by all kinds; build_widget and lay_out reject some keys on the wrong kind. "include" is absent
// because an include is handled before this check.
const std::set<std::string, std::less<>> widget_keys = {
    "name",         "kind",         "style",         "anchor",        "anchor_min",
    "anchor_max",   "pivot",        "position",      "size",          "margin",
    "active",       "color",        "sprite",        "fill",          "fill_direction",
    "touch_target", "text",         "font_size",     "text_color",    "align",
    "rich_text",    "interactable", "on_click",      "on_press",      "on_release",
    "on_hold",      "on_change",    "back",          "value",         "handle_size",
    "min",          "max",          "whole_numbers", "direction",     "animation",
    "children",     "repeat",       "spacing",       "columns",       "cell",
    "caption",      "backing",      "outline",       "outline_width", "keys"};

// Rows, columns and grids are built as panels are, then lay_out places their children.
const std::set<std::string, std::less<>> widget_kinds = {
    "panel", "text", "image", "button", "scrollbar", "slider", "row", "column", "grid"};

const std::set<std::string, std::less<>> file_keys = {"canvas",   "styles", "back",  "widgets",
                                                      "animator", "wire",   "values"};

// Fractions of the parent rectangle with the origin at the bottom left, so "top-left" is (0, 1).
// "stretch" is not a point and is handled in place() before this map is consulted.
const std::map<std::string, glm::vec2, std::less<>> named_anchors = {
    {"top-left", {0.0f, 1.0f}},    {"top", {0.5f, 1.0f}},    {"top-right", {1.0f, 1.0f}},
    {"left", {0.0f, 0.5f}},        {"center", {0.5f, 0.5f}}, {"right", {1.0f, 0.5f}},
    {"bottom-left", {0.0f, 0.0f}}, {"bottom", {0.5f, 0.0f}}, {"bottom-right", {1.0f, 0.0f}},
};

const std::map<std::string, TextAlignment, std::less<>> alignments = {
    {"upper-left", TextAlignment::UpperLeft},   {"upper-center", TextAlignment::UpperCenter},
    {"upper-right", TextAlignment::UpperRight}, {"left", TextAlignment::MiddleLeft},
    {"center", TextAlignment::MiddleCenter},    {"right", TextAlignment::MiddleRight},
    {"lower-left", TextAlignment::LowerLeft},   {"lower-center", TextAlignment::LowerCenter},
    {"lower-right", TextAlignment::LowerRight},
};

const std::map<std::string, FillDirection, std::less<>> fill_directions = {
    {"left-to-right", FillDirection::LeftToRight},
    {"right-to-left", FillDirection::RightToLeft},
    {"bottom-to-top", FillDirection::BottomToTop},
    {"top-to-bottom", FillDirection::TopToBottom},
    {"radial", FillDirection::Radial},
};

const std::map<std::string, SlideDirection, std::less<>> slide_directions = {
    {"left-to-right", SlideDirection::LeftToRight},
    {"right-to-left", SlideDirection::RightToLeft},
    {"bottom-to-top", SlideDirection::BottomToTop},
    {"top-to-bottom", SlideDirection::TopToBottom},
};

const std::map<std::string, PanelTransition, std::less<>> transitions = {
    {"fade", PanelTransition::Fade},
    {"slide-from-top", PanelTransition::SlideFromTop},
    {"slide-from-bottom", PanelTransition::SlideFromBottom},
    {"slide-from-left", PanelTransition::SlideFromLeft},
    {"slide-from-right", PanelTransition::SlideFromRight},
    {"scale", PanelTransition::Scale},
};

// Joins names for error messages. The set is ordered, so the list comes out sorted: grid, row and
// column read "column, grid, row".
std::string choices(const std::set<std::string, std::less<>>& names) {
    std::string list;
    for (const auto& name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// Collects a map's keys into a set so that the call below picks the overload for sets.
template <class Map> std::string choices(const Map& map) {
    std::set<std::string, std::less<>> names;
    for (const auto& entry : map) {
        names.insert(entry.first);
    }
    return choices(names);
}

// Everything a build needs to know, and where in the file it is.
class Build {
public:
    // World, targets, styles and includes are kept by reference, so they must outlive the Build.
    // Only the file name is owned.
    Build(World& world, std::string file, const std::vector<Component*>& targets,
          const json& styles, const ScreenLoader::Includes& includes)
        : world_(world), file_(std::move(file)), targets_(targets), styles_(styles),
          includes_(includes) {}

    // The same build reading another file's widgets.
    Build reading(std::string file, const Pointer& at) const {
        // The screen file itself has depth 0 and each include adds one, so eight files may nest
        // below it and the ninth fails here. A file that includes itself therefore ends in an
        // error instead of endless recursion.
        if (depth_ >= 8) {
            fail(at, "includes nest deeper than 8 files (does a file include itself?)");
        }
        // The inner build shares the styles and targets, so an included file's widgets can use the
        // including screen's styles and bind to its components. Only the file name in error
        // messages differs.
        Build inner(world_, std::move(file), targets_, styles_, includes_);
        inner.depth_ = depth_ + 1;
        return inner;
    }
    const ScreenLoader::Includes& includes() const { return includes_; }
    const std::string& file() const { return file_; }

    // Gives messages such as "shop.json: /widgets/0/size: must be a pair of numbers [x, y]"; the
    // document's root, whose pointer is empty, is shown as "/". Because it never returns, readers
    // that produce a value can end with a call to it and need no return after it.
    [[noreturn]] void fail(const Pointer& at, const std::string& message) const {
        throw ScreenError(
            fmt::format("{}: {}: {}", file_, at.empty() ? "/" : at.to_string(), message));
    }

    World& world() { return world_; }

    // Returns a reference into `object`, so the object must stay alive while the result is used.
    // The type is tested first so that a number or a list is reported as not being an object, not
    // as lacking a key. Callers rely on that test before they walk the object's items.
    const json& member(const json& object, const Pointer& at, const char* key) const {
        if (!object.is_object()) {
            fail(at, "must be an object");
        }
        auto found = object.find(key);
        if (found == object.end()) {
            fail(at, fmt::format("needs \"{}\"", key));
        }
        return *found;
    }

    std::string text(const json& value, const Pointer& at) const {
        if (!value.is_string()) {
            fail(at, "must be a text");
        }
        return value.get<std::string>();
    }

    float number(const json& value, const Pointer& at) const {
        if (!value.is_number()) {
            fail(at, "must be a number");
        }
        const auto result = value.get<double>();
        if (!std::isfinite(result)) {
            fail(at, "must be a finite number");
        }
        return static_cast<float>(result);
    }

    // Goes by how the number is written: 3 passes, while 3.0 is stored as a floating-point value
    // and is refused.
    int whole(const json& value, const Pointer& at) const {
        if (!value.is_number_integer()) {
            fail(at, "must be a whole number");
        }
        return value.get<int>();
    }

    bool flag(const json& value, const Pointer& at) const {
        if (!value.is_boolean()) {
            fail(at, "must be true or false");
        }
        return value.get<bool>();
    }

    // Each element gets its own pointer, so a bad y in "size" is reported at /size/1.
    glm::vec2 pair(const json& value, const Pointer& at) const {
        if (!value.is_array() || value.size() != 2) {
            fail(at, "must be a pair of numbers [x, y]");
        }
        return {number(value[0], at / 0), number(value[1], at / 1)};
    }

    // Starts from opaque white, so a colour given without alpha keeps alpha 1. "#ff000080" becomes
    // (1, 0, 0, 128/255), about half transparent. Numbers in a list are taken as written, without
    // clamping.
    glm::vec4 colour(const json& value, const Pointer& at) const {
        if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
            glm::vec4 c(1.0f);
            for (std::size_t i = 0; i < value.size(); ++i) {
                c[static_cast<int>(i)] = number(value[i], at / i);
            }
            return c;
        }
        if (value.is_string()) {
            const auto hex = value.get<std::string>();
            // The length counts the '#', hence 7 or 9. The digits must be checked before std::stoi
            // runs, since on other letters it would throw its own exception type, which load()
            // does not catch for its clean-up, or stop early and accept half a pair.
            const bool shaped = (hex.size() == 7 || hex.size() == 9) && hex[0] == '#' &&
                                hex.find_first_not_of("0123456789abcdefABCDEF", 1) == hex.npos;
            if (shaped) {
                glm::vec4 c(1.0f);
                for (std::size_t i = 1, k = 0; i < hex.size(); i += 2, ++k) {
                    c[static_cast<int>(k)] =
                        static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f;
                }
                return c;
            }
        }
        fail(at, "must be a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1");
    }

    // Looks a text up in one of the name tables. An unknown name fails with the list of accepted
    // ones, so adding an entry to a table also updates its error message.
    template <class Map>
    typename Map::mapped_type pick(const Map& map, const json& value, const Pointer& at,
                                   const char* what) const {
        const auto name = text(value, at);
        auto found = map.find(name);
        if (found == map.end()) {
            fail(at, fmt::format("unknown {} \"{}\"; one of: {}", what, name, choices(map)));
        }
        return found->second;
    }

    // The widget with its styles under its own keys.
    json styled(const json& spec, const Pointer& at) const {
        // Later styles win over earlier ones, and the widget's own keys win over both. With
        // "style": ["big", "red"], a "size" in both styles comes from "red" unless the widget has
        // a "size" itself. The merge is one level deep: a list or object such as "animation" is
        // replaced whole. A "style" key inside a style is not followed, because the widget's own
        // overwrites it.
        if (!spec.is_object()) {
            fail(at, "a widget must be an object");
        }
        auto style = spec.find("style");
        if (style == spec.end()) {
            return spec;
        }
        json names = style->is_array() ? *style : json::array({*style});
        json merged = json::object();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto name = text(names[i], at / "style");
            auto found = styles_.find(name);
            if (found == styles_.end()) {
                fail(at / "style", fmt::format("no style named \"{}\"", name));
            }
            merged.update(*found);
        }
        merged.update(spec);
        return merged;
    }

    // A binding: "Operation" or {"call": "Operation", "arg": value, "target": "Class"}.
    // `given` is the parameter the control supplies ("" when it supplies none).
    UiCallback binding(const json& value, const Pointer& at, const std::string& given) const {
        // Everything that can be checked is checked while loading: the target, the operation's
        // name and the type of its argument. A misspelt operation thus fails the load and not a
        // later click.
        std::string method;
        std::string target_name;
        Argument argument;
        if (value.is_string()) {
            method = value.get<std::string>();
        } else if (value.is_object()) {
            for (const auto& [key, v] : value.items()) {
                if (key != "call" && key != "arg" && key != "target") {
                    fail(at / key, "unknown key; a binding has call, arg and target");
                }
            }
            method = text(member(value, at, "call"), at / "call");
            if (value.contains("target")) {
                target_name = text(value["target"], at / "target");
            }
            if (value.contains("arg")) {
                argument = to_argument(value["arg"], at / "arg");
            }
        } else {
            fail(at, "must name an operation, or be {\"call\": ..., \"arg\": ...}");
        }
        Component& target = find_target(target_name, at);
        const MethodInfo* info = target.type().find_method(method);
        if (!info) {
            fail(at, fmt::format("{} has no operation \"{}\"", target.type().name(), method));
        }
        const bool has_argument = !std::holds_alternative<std::monostate>(argument);
        // A control that supplies a value leaves no room for an "arg", and the operation's
        // parameter type must match the supplied one exactly; an int operation cannot follow a
        // slider's float.
        if (!given.empty()) {
            if (has_argument || info->parameter != given) {
                fail(at, fmt::format("{}.{} must take a {} from the control and no arg",
                                     target.type().name(), method, given));
            }
        } else if (info->parameter.empty() == has_argument ||
                   (has_argument && !fits(argument, info->parameter))) {
            fail(at, info->parameter.empty()
                         ? fmt::format("{}.{} takes no arg", target.type().name(), method)
                         : fmt::format("{}.{} takes a {} arg", target.type().name(), method,
                                       info->parameter));
        }
        // The callback holds a handle and not a reference, because the target may be destroyed
        // while the widget lives on. The handle is looked up at each call, and when it yields null
        // the press does nothing.
        return [handle = target.handle_as<Component>(), method, argument] {
            if (auto* live = handle.get()) {
                live->call(method, argument);
            }
        };
    }

    // A control that hands a value to its operation: a hold control's
    // pressed flag, a range control's value.
    template <class Value>
    std::function<void(Value)> value_binding(const json& value, const Pointer& at,
                                             const std::string& given) const {
        // The callback returned here is dropped; the call is made for its checks. Once it has
        // passed, `value` is known to be a text or an object with a text "call", so the lines
        // below read it without further tests.
        binding(value, at, given); // checks it
        const std::string method =
            value.is_string() ? value.get<std::string>() : value["call"].get<std::string>();
        const std::string name = value.is_object() && value.contains("target")
                                     ? value["target"].get<std::string>()
                                     : std::string();
        auto handle = find_target(name, at).handle_as<Component>();
        return [handle, method](Value v) {
            if (auto* live = handle.get()) {
                live->call(method, Argument(v));
            }
        };
    }

    // An unnamed target is the first one given to load(), so the order of that list matters: the
    // component most bindings address belongs in front. A name is matched against the component's
    // class name, and the first match wins.
    Component& find_target(const std::string& name, const Pointer& at) const {
        if (targets_.empty()) {
            fail(at, "this screen was loaded for no component, so nothing can be bound");
        }
        if (name.empty()) {
            return *targets_.front();
        }
        for (auto* target : targets_) {
            if (target->type().name() == name) {
                return *target;
            }
        }
        fail(at, fmt::format("no component of class {} was given with this screen", name));
    }

private:
    // Integers are tested before numbers in general, since an integer counts as both. 2 becomes an
    // int and 2.5 a float.
    Argument to_argument(const json& value, const Pointer& at) const {
        if (value.is_boolean()) {
            return value.get<bool>();
        }
        if (value.is_number_integer()) {
            return value.get<int>();
        }
        if (value.is_number()) {
            return number(value, at);
        }
        if (value.is_string()) {
            return value.get<std::string>();
        }
        fail(at, "an arg is true/false, a number or a text");
    }

    // Whether an arg written in the file suits a parameter type. An int is accepted for a float so
    // that a file may say 2 instead of 2.0; it is passed on as an int. A type name other than
    // these three is treated as a text.
    static bool fits(const Argument& argument, const std::string& parameter) {
        if (parameter == "bool") {
            return std::holds_alternative<bool>(argument);
        }
        if (parameter == "int") {
            return std::holds_alternative<int>(argument);
        }
        if (parameter == "float") {
            return std::holds_alternative<float>(argument) || std::holds_alternative<int>(argument);
        }
        return std::holds_alternative<std::string>(argument);
    }

    World& world_;
    std::string file_;
    const std::vector<Component*>& targets_;
    const json& styles_;
    const ScreenLoader::Includes& includes_;
    // How many includes lie between the screen file and this one; reading() sets and limits it.
    int depth_ = 0;
};

// The first parse reports failure through a discarded value, without an exception and without a
// reason. Only a failing text is parsed a second time, now with exceptions on, to get the position
// for the message.
json parse_file(std::string_view file_name, std::string_view text) {
    json file = json::parse(text, nullptr, false);
    if (file.is_discarded()) {
        // Parse again to learn where it went wrong.
        try {
            const json again = json::parse(text);
        } catch (const json::parse_error& error) {
            throw ScreenError(fmt::format("{}: not valid JSON: {}", file_name, error.what()));
        }
    }
    return file;
}

// Replaces {n} (1-based) and {i} (0-based) in every text of a repeated item.
json substitute(const json& item, int index) {
    // Works through lists and objects at any depth, but changes values only, not keys. For index
    // 0, "Slot {n}" becomes "Slot 1" and "Slot {i}" becomes "Slot 0". The result stays a text: an
    // "arg" of "{i}" turns into the text "0" and will not fit an operation that takes an int.
    // Marks inside a nested repeat are filled in by the outer one, which runs first.
    if (item.is_string()) {
        std::string s = item.get<std::string>();
        for (const auto& [mark, value] : {std::pair{std::string("{n}"), std::to_string(index + 1)},
                                          std::pair{std::string("{i}"), std::to_string(index)}}) {
            for (auto at = s.find(mark); at != std::string::npos; at = s.find(mark, at)) {
                s.replace(at, mark.size(), value);
                // Continues after the inserted digits, so replaced text is not searched again.
                at += value.size();
            }
        }
        return s;
    }
    if (item.is_object() || item.is_array()) {
        json copy = item;
        for (auto& element : copy) {
            element = substitute(element, index);
        }
        return copy;
    }
    return item;
}

// Sets the widget's rectangle from its keys. A stretched widget is described by its margins alone
// and returns early, so its pivot, position and size keys are not read. Any other widget starts
// from the RectTransform's defaults and changes only what the file names.
void place(Build& b, RectTransform& rect, const json& w, const Pointer& at) {
    if (w.contains("anchor") && w["anchor"].is_string() && w["anchor"] == "stretch") {
        glm::vec4 margin(0.0f); // left, bottom, right, top
        if (w.contains("margin")) {
            const auto& m = w["margin"];
            if (m.is_number()) {
                margin = glm::vec4(b.number(m, at / "margin"));
            } else if (m.is_array() && m.size() == 4) {
                for (std::size_t i = 0; i < 4; ++i) {
                    margin[static_cast<int>(i)] = b.number(m[i], at / "margin" / i);
                }
            } else {
                b.fail(at / "margin", "must be a number or [left, bottom, right, top]");
            }
        }
        rect.set_anchors({0.0f, 0.0f}, {1.0f, 1.0f});
        // With the anchors on the parent's corners, the size is a difference from the parent's
        // size and the position moves the centre. Margins of [10, 20, 30, 40] give a size
        // difference of (-40, -60) and a shift of (-10, -10): 10 pixels free on the left and 30 on
        // the right.
        rect.size_delta = -glm::vec2(margin.x + margin.z, margin.y + margin.w);
        rect.anchored_position = glm::vec2(margin.x - margin.z, margin.y - margin.w) * 0.5f;
        return;
    }
    if (w.contains("margin")) {
        b.fail(at / "margin", "a margin belongs to a widget anchored \"stretch\"");
    }
    // Sets both anchors at once, so it has to come before anchor_min and anchor_max, which then
    // replace one of them. The pivot does not follow the anchor: a "top-left" widget without a
    // "pivot" is still positioned by its centre.
    if (w.contains("anchor")) {
        const auto& a = w["anchor"];
        const glm::vec2 point = a.is_string() ? b.pick(named_anchors, a, at / "anchor", "anchor")
                                              : b.pair(a, at / "anchor");
        rect.set_anchors(point, point);
    }
    if (w.contains("anchor_min")) {
        rect.anchor_min = b.pair(w["anchor_min"], at / "anchor_min");
    }
    if (w.contains("anchor_max")) {
        rect.anchor_max = b.pair(w["anchor_max"], at / "anchor_max");
    }
    if (w.contains("pivot")) {
        rect.pivot = b.pair(w["pivot"], at / "pivot");
    }
    if (w.contains("position")) {
        rect.anchored_position = b.pair(w["position"], at / "position");
    }
    if (w.contains("size")) {
        rect.size_delta = b.pair(w["size"], at / "size");
    }
}

// Serves both text widgets and button captions. The label takes its colour from "text_color",
// because "color" belongs to the Image behind it. Without "align" the text is centred, and without
// "text" the label is empty.
void add_label(Build& b, GameObject& object, const json& w, const Pointer& at) {
    auto& label = object.add_component<Text>(w.contains("text") ? b.text(w["text"], at / "text")
                                                                : std::string());
    if (w.contains("font_size")) {
        label.font_size = b.whole(w["font_size"], at / "font_size");
    }
    if (w.contains("text_color")) {
        label.color = b.colour(w["text_color"], at / "text_color");
    }
    label.alignment = w.contains("align") ? b.pick(alignments, w["align"], at / "align", "align")
                                          : TextAlignment::MiddleCenter;
    if (w.contains("rich_text")) {
        label.rich_text = b.flag(w["rich_text"], at / "rich_text");
    }
}

// place() and lay_out() use the RectTransform without testing for null, so an object that is to be
// a widget must be created here.
GameObject& new_widget(Build& b, GameObject& parent, std::string name) {
    auto& object = b.world().create_object(std::move(name), &parent);
    object.set_layer(ui_layer);
    object.add_component<RectTransform>();
    return object;
}

// The caller must have seen that "color" exists, since it is read without a check. As build_widget
// calls this for coloured widgets only, a panel with a "sprite" or "outline" but no "color" gets
// no image at all.
void add_image(Build& b, GameObject& object, const json& w, const Pointer& at) {
    auto& image = object.add_component<Image>();
    image.color = b.colour(w["color"], at / "color");
    if (w.contains("sprite")) {
        image.sprite = b.text(w["sprite"], at / "sprite");
    }
    if (w.contains("fill_direction")) {
        image.fill_direction =
            b.pick(fill_directions, w["fill_direction"], at / "fill_direction", "fill direction");
    }
    if (w.contains("fill")) {
        image.set_fill_amount(b.number(w["fill"], at / "fill"));
    }
    if (w.contains("touch_target")) {
        image.touch_target = b.flag(w["touch_target"], at / "touch_target");
    }
    if (w.contains("backing")) {
        image.backing = b.colour(w["backing"], at / "backing");
    }
    if (w.contains("outline")) {
        image.outline = b.colour(w["outline"], at / "outline");
        // An outline without a width is 2 pixels wide. This is set before "outline_width" is read
        // so that an explicit width replaces it.
        image.outline_width = 2;
    }
    if (w.contains("outline_width")) {
        image.outline_width = b.number(w["outline_width"], at / "outline_width");
        if (image.outline_width < 0 || image.outline_width > 12) {
            b.fail(at / "outline_width", "must be from 0 to 12 pixels");
        }
    }
}

// One binding, or a list of them run in order.
void add_bindings(Build& b, std::vector<UiCallback>& callbacks, const json& value,
                  const Pointer& at) {
    // The events bound here supply no value, so an operation that takes a parameter needs an "arg"
    // in the file. In a list, an error points at the entry that caused it.
    if (!value.is_array()) {
        callbacks.push_back(b.binding(value, at, ""));
        return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        callbacks.push_back(b.binding(value[i], at / i, ""));
    }
}

void bind_control(Build& b, Selectable& control, const json& w, const Pointer& at) {
    if (w.contains("interactable")) {
        control.interactable = b.flag(w["interactable"], at / "interactable");
    }
    if (w.contains("on_press")) {
        add_bindings(b, control.on_press, w["on_press"], at / "on_press");
    }
    if (w.contains("on_release")) {
        add_bindings(b, control.on_release, w["on_release"], at / "on_release");
    }
    // A hold is one operation taking a bool, called with true on the press and false on the
    // release. It is added after the on_press and on_release bindings, so it stands behind them in
    // both lists. Unlike those two keys, it takes a single binding and not a list.
    if (w.contains("on_hold")) {
        auto hold = b.value_binding<bool>(w["on_hold"], at / "on_hold", "bool");
        control.on_press.push_back([hold] { hold(true); });
        control.on_release.push_back([hold] { hold(false); });
        // Lets a held finger move from this control onto another sliding one without lifting, as
        // between two neighbouring hold buttons.
        control.slides = true;
    }
}

// The value is set silently, and before the on_change callback is attached, so loading a screen
// does not call the operation with the starting value. Like on_hold, "on_change" takes one
// binding.
void add_range(Build& b, RangeControl& control, const json& w, const Pointer& at) {
    if (w.contains("direction")) {
        control.direction = b.pick(slide_directions, w["direction"], at / "direction", "direction");
    }
    if (w.contains("value")) {
        control.set_value_without_notify(b.number(w["value"], at / "value"));
    }
    if (w.contains("on_change")) {
        control.on_value_changed.push_back(
            b.value_binding<float>(w["on_change"], at / "on_change", "float"));
    }
}

// Key names as Input knows them: "Return", "P".
void add_keys(Build& b, GameObject& object, const json& keys, const Pointer& at) {
    // An empty list is refused along with other types: a KeyShortcut without keys could not answer
    // any press.
    if (!keys.is_array() || keys.empty()) {
        b.fail(at, "must be a list of key names, such as [\"P\", \"Return\"]");
    }
    auto& shortcut = object.add_component<KeyShortcut>();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string name = b.text(keys[i], at / i);
        const auto key = key_from_name(name);
        if (!key) {
            b.fail(at / i, fmt::format("there is no key \"{}\"", name));
        }
        shortcut.keys.push_back(*key);
    }
}

const std::map<std::string, TrackProperty, std::less<>> track_properties = {
    {"position", TrackProperty::Position}, {"rotation", TrackProperty::Rotation},
    {"scale", TrackProperty::Scale},       {"active", TrackProperty::Active},
    {"visible", TrackProperty::Visible},   {"colour", TrackProperty::Colour},
    {"alpha", TrackProperty::Alpha},
};

const std::map<std::string, TrackMode, std::less<>> track_modes = {
    {"absolute", TrackMode::Absolute},
    {"offset", TrackMode::Offset},
    {"settle", TrackMode::Settle},
};

const std::map<std::string, Easing, std::less<>> easings = {
    {"linear", Easing::Linear},
    {"step", Easing::Step},
    {"smooth", Easing::Smooth},
};

const std::set<std::string, std::less<>> track_keys = {
    "target", "property", "mode", "easing", "axes", "keys", "blink", "duty", "range"};

// A number stands for every component; a list sets the first ones, and the
// rest stay neutral (0 for moves and turns, 1 for sizes and colours).
glm::vec4 key_value(const Build& b, TrackProperty property, const json& value, const Pointer& at) {
    // A key of 0.5 gives (0.5, 0.5, 0.5, 0.5). A list of [2] gives (2, 0, 0, 0) for a position but
    // (2, 1, 1, 1) for a scale, so components left out neither move nor shrink the widget, nor
    // darken a colour.
    if (value.is_number()) {
        return glm::vec4(b.number(value, at));
    }
    if (!value.is_array() || value.empty() || value.size() > 4) {
        b.fail(at, "must be a number or a list of 1 to 4 numbers");
    }
    const bool neutral_zero =
        property == TrackProperty::Position || property == TrackProperty::Rotation;
    glm::vec4 v(neutral_zero ? 0.0f : 1.0f);
    for (std::size_t i = 0; i < value.size(); ++i) {
        v[static_cast<int>(i)] = b.number(value[i], at / i);
    }
    return v;
}

// Turns letters into a bit mask, x being bit 0, y bit 1 and z bit 2: "xz" gives 1 + 4 = 5. The
// order of the letters and repeats make no difference. An empty text would select nothing and is
// refused.
unsigned track_axes(const Build& b, const json& value, const Pointer& at) {
    const std::string letters = b.text(value, at);
    unsigned axes = 0;
    for (char c : letters) {
        if (c < 'x' || c > 'z') {
            b.fail(at, "must name axes with x, y and z, as \"xz\"");
        }
        axes |= 1u << (c - 'x');
    }
    if (axes == 0) {
        b.fail(at, "must name at least one axis");
    }
    return axes;
}

// `object` is the widget that carries the animation, and "target" is a path below it. The path is
// resolved here only to catch mistakes; the track stores the text. That is why the children must
// exist before their parent's animation is read.
AnimationTrack read_track(Build& b, GameObject& object, const json& t, const Pointer& at) {
    if (!t.is_object()) {
        b.fail(at, "must be a track object");
    }
    for (const auto& [key, value] : t.items()) {
        if (!track_keys.contains(key)) {
            b.fail(at / key, "unknown key; a track has " + choices(track_keys));
        }
    }
    AnimationTrack track;
    if (t.contains("target")) {
        track.path = b.text(t["target"], at / "target");
        if (!ScreenLoader::find_path(object, track.path)) {
            b.fail(at / "target",
                   fmt::format("no widget at \"{}\" below {}", track.path, object.name()));
        }
    }
    track.property =
        b.pick(track_properties, b.member(t, at, "property"), at / "property", "property");
    // A blinking track is fully described by its rate and duty, so it returns before the mode,
    // easing, axes and range keys are looked at, and "keys" is refused. A "duty" is read only
    // together with "blink".
    if (t.contains("blink")) {
        track.blink_rate = b.number(t["blink"], at / "blink");
        if (track.blink_rate <= 0.0f) {
            b.fail(at / "blink", "must be more than 0 blinks a second");
        }
        if (t.contains("duty")) {
            track.blink_duty = b.number(t["duty"], at / "duty");
            if (track.blink_duty <= 0.0f || track.blink_duty >= 1.0f) {
                b.fail(at / "duty", "must lie between 0 and 1: the share of each blink shown");
            }
        }
        if (t.contains("keys")) {
            b.fail(at / "keys", "a blink has no keys");
        }
        return track;
    }
    if (t.contains("mode")) {
        track.mode = b.pick(track_modes, t["mode"], at / "mode", "mode");
    }
    if (t.contains("easing")) {
        track.easing = b.pick(easings, t["easing"], at / "easing", "easing");
    }
    if (t.contains("axes")) {
        track.axes = track_axes(b, t["axes"], at / "axes");
    }
    if (t.contains("range")) {
        const glm::vec2 range = b.pair(t["range"], at / "range");
        // The two ends may be written in either order: [5, -5] is stored as (-5, 5). The mode must
        // already be known at this point, because only a settling track is required to have a
        // range.
        track.range = {std::min(range.x, range.y), std::max(range.x, range.y)};
    } else if (track.mode == TrackMode::Settle) {
        b.fail(at, "a settling track needs a \"range\": [low, high]");
    }
    const auto& keys = b.member(t, at, "keys");
    if (!keys.is_array() || keys.empty()) {
        b.fail(at / "keys", "must be a list of [time, value] keys");
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const Pointer kat = at / "keys" / k;
        if (!keys[k].is_array() || keys[k].size() != 2) {
            b.fail(kat, "must be a key [time, value]");
        }
        // On a position track, the key [0.5, [1, 2]] is stored as time 0.5 with the value (1, 2,
        // 0, 0).
        track.keys.push_back(
            {b.number(keys[k][0], kat / 0), key_value(b, track.property, keys[k][1], kat / 1)});
    }
    return track;
}

AnimationClip read_clip(Build& b, GameObject& object, const json& tracks, const Pointer& at) {
    if (!tracks.is_array()) {
        b.fail(at, "must be a list of tracks");
    }
    AnimationClip clip;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        clip.add(read_track(b, object, tracks[i], at / i));
    }
    return clip;
}

const std::set<std::string, std::less<>> state_keys = {"name", "length", "loop", "next", "tracks"};

// Adds the controller, then its states in file order, then the settings of the animation as a
// whole. Unknown keys are refused both in a state and in the animation.
void add_animation(Build& b, GameObject& object, const json& a, const Pointer& at) {
    auto& controller = object.add_component<AnimationController>();
    const auto& states = b.member(a, at, "states");
    if (!states.is_array() || states.empty()) {
        b.fail(at / "states", "must be a list of states");
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto& s = states[i];
        const Pointer sat = at / "states" / i;
        AnimationState state;
        // Reading the name first also proves that the state is an object, which the loop over its
        // items counts on.
        state.name = b.text(b.member(s, sat, "name"), sat / "name");
        for (const auto& [key, value] : s.items()) {
            if (!state_keys.contains(key)) {
                b.fail(sat / key, "unknown key; a state has " + choices(state_keys));
            }
        }
        // A state that gives only a name lasts 1, does not loop, names no next state and has an
        // empty clip.
        state.length = s.contains("length") ? b.number(s["length"], sat / "length") : 1.0f;
        state.loop = s.contains("loop") && b.flag(s["loop"], sat / "loop");
        state.next = s.contains("next") ? b.text(s["next"], sat / "next") : "";
        if (s.contains("tracks")) {
            state.clip = read_clip(b, object, s["tracks"], sat / "tracks");
        }
        controller.add_state(std::move(state));
    }
    for (const auto& [key, value] : a.items()) {
        if (key == "enabled") {
            controller.set_enabled(b.flag(value, at / key));
        } else if (key == "unscaled_time") {
            controller.unscaled_time = b.flag(value, at / key);
        } else if (key != "states") {
            b.fail(at / key, "unknown key; an animation has states, enabled and unscaled_time");
        }
    }
}

// Declared ahead because widgets nest: build_widget calls build_children and include, and both
// call build_widget again.
void build_widget(Build& b, const json& spec, const Pointer& at, GameObject& parent);

// Rows, columns and grids place their children; each child keeps its size.
void lay_out(Build& b, GameObject& container, const json& w, const Pointer& at) {
    // Runs once the children are built and have their sizes, and overwrites their anchors, pivot
    // and position, so those keys have no effect on a child of a row, column or grid. The
    // container's own size is not changed: one nested in another counts with the "size" written
    // for it, whatever its contents measure.
    const std::string kind = w.value("kind", "panel");
    if (kind != "row" && kind != "column" && kind != "grid") {
        for (const char* key : {"spacing", "columns", "cell"}) {
            if (w.contains(key)) {
                b.fail(at / key, "belongs to a row, a column or a grid");
            }
        }
        return;
    }
    std::vector<RectTransform*> items;
    for (auto* child : container.children()) {
        items.push_back(child->get_component<RectTransform>());
    }
    // Returns before the layout keys are read. Past this point there is at least one item, so the
    // counts below are not zero.
    if (items.empty()) {
        return;
    }
    glm::vec2 spacing(0.0f);
    if (w.contains("spacing")) {
        spacing = w["spacing"].is_number() ? glm::vec2(b.number(w["spacing"], at / "spacing"))
                                           : b.pair(w["spacing"], at / "spacing");
    }
    const int count = static_cast<int>(items.size());
    // All three kinds are handled as a grid: a row has as many columns as items, a column has one,
    // and only a grid reads "columns" from the file.
    int columns = kind == "row" ? count : 1;
    if (kind == "grid") {
        columns = b.whole(b.member(w, at, "columns"), at / "columns");
        if (columns < 1) {
            b.fail(at / "columns", "must be 1 or more");
        }
    }
    // Rounds up so that a last, partly filled row counts: 7 items in 3 columns need (7 + 2) / 3 =
    // 3 rows.
    const int rows = (count + columns - 1) / columns;
    // A common cell size replaces the items' own sizes, so it has to be applied before they are
    // measured below.
    if (kind == "grid" && w.contains("cell")) {
        const glm::vec2 cell = b.pair(w["cell"], at / "cell");
        for (auto* item : items) {
            item->size_delta = cell;
        }
    }
    // Each column is as wide as its widest item, each row as tall as its tallest.
    std::vector<float> widths(static_cast<std::size_t>(columns), 0.0f);
    std::vector<float> heights(static_cast<std::size_t>(rows), 0.0f);
    for (int k = 0; k < count; ++k) {
        auto& wmax = widths[static_cast<std::size_t>(k % columns)];
        auto& hmax = heights[static_cast<std::size_t>(k / columns)];
        wmax = std::max(wmax, items[static_cast<std::size_t>(k)]->size_delta.x);
        hmax = std::max(hmax, items[static_cast<std::size_t>(k)]->size_delta.y);
    }
    auto total = [](const std::vector<float>& sizes, float gap) {
        float sum = 0;
        for (float s : sizes) {
            sum += s;
        }
        // There is one gap fewer than there are sizes: 100 and 50 with a gap of 10 make 160. The
        // list must not be empty, or the unsigned subtraction would wrap around; the checks above
        // see to that.
        return sum + gap * static_cast<float>(sizes.size() - 1);
    };
    const float full_width = total(widths, spacing.x);
    const float full_height = total(heights, spacing.y);
    // Items fill the block row by row, starting at its top left corner, with the block centred on
    // the container. Widths of 100 and 50 with a gap of 10 start at x = -80: the first centre is
    // at -80 + 50 = -30, the second at 30 + 25 = 55, and the right edge falls at 80. Since y grows
    // upwards, rows are subtracted from the top.
    for (int k = 0; k < count; ++k) {
        const int column = k % columns;
        const int row = k / columns;
        float x = -full_width * 0.5f;
        for (int c = 0; c < column; ++c) {
            x += widths[static_cast<std::size_t>(c)] + spacing.x;
        }
        float y = full_height * 0.5f;
        for (int r = 0; r < row; ++r) {
            y -= heights[static_cast<std::size_t>(r)] + spacing.y;
        }
        auto* item = items[static_cast<std::size_t>(k)];
        item->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
        item->pivot = {0.5f, 0.5f};
        // Each item is centred in its column and row, so one smaller than its neighbours gets
        // equal space on both sides.
        item->anchored_position = {x + widths[static_cast<std::size_t>(column)] * 0.5f,
                                   y - heights[static_cast<std::size_t>(row)] * 0.5f};
    }
}

// Listed children come first and repeated ones after them. As sibling order is draw order,
// repeated items lie on top, and in a row, column or grid they follow the listed ones.
void build_children(Build& b, const json& w, const Pointer& at, GameObject& object) {
    if (w.contains("children")) {
        const auto& children = w["children"];
        if (!children.is_array()) {
            b.fail(at / "children", "must be a list of widgets");
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            build_widget(b, children[i], at / "children" / i, object);
        }
    }
    if (w.contains("repeat")) {
        const auto& r = w["repeat"];
        const Pointer rat = at / "repeat";
        const int count = b.whole(b.member(r, rat, "count"), rat / "count");
        // Zero is allowed and builds nothing. The upper limit keeps a mistyped count from flooding
        // the world with objects.
        if (count < 0 || count > 1000) {
            b.fail(rat / "count", "must be from 0 to 1000");
        }
        const json& item = b.member(r, rat, "item");
        for (int i = 0; i < count; ++i) {
            // The marks are filled in before the widget is built, so names such as "Slot {n}" come
            // out different for each copy and can be told apart in paths. An error points at the
            // shared item and does not say which copy it was.
            build_widget(b, substitute(item, i), rat / "item", object);
        }
    }
}

// {"include": "menu_header"}: the widgets of that file, built here.
void include(Build& b, const json& spec, const Pointer& at, GameObject& parent) {
    // The included widgets become direct children of `parent`, with no object in between, so paths
    // reach them as if they had been written in place. A position or style beside "include" would
    // have nothing to apply to and is refused.
    if (spec.size() != 1) {
        b.fail(at, "an include has no other keys");
    }
    const std::string name = b.text(spec["include"], at / "include");
    // A loader made without an Includes function gives the same error as a name that function does
    // not know.
    const auto text = b.includes() ? b.includes()(name) : std::nullopt;
    if (!text) {
        b.fail(at / "include", fmt::format("there is no screen file named \"{}\"", name));
    }
    // Too deep a nesting is reported at this place in the including file. From here on errors name
    // the included file, with pointers that start at its own root.
    Build inner = b.reading(name + ".json", at);
    const json file = parse_file(inner.file(), *text);
    const auto& widgets = inner.member(file, Pointer(), "widgets");
    // Canvas, styles, wires and the rest belong to the screen that includes the file, so any key
    // beside "widgets" is an error.
    if (!widgets.is_array() || file.size() != 1) {
        inner.fail(Pointer(), "an included file holds only a list of \"widgets\"");
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        build_widget(inner, widgets[i], Pointer("/widgets") / i, parent);
    }
}

// Merges styles, checks the keys, creates the object, then adds what its kind needs and recurses
// into the children. The object joins the tree before most of its keys are checked; on an error,
// load() removes it with the rest.
void build_widget(Build& b, const json& spec, const Pointer& at, GameObject& parent) {
    if (spec.is_object() && spec.contains("include")) {
        include(b, spec, at, parent);
        return;
    }
    const json w = b.styled(spec, at);
    // Runs on the merged widget, so an unknown key in a style is reported at the widget using that
    // style.
    for (const auto& [key, value] : w.items()) {
        if (!widget_keys.contains(key)) {
            b.fail(at / key, "unknown key");
        }
    }
    const std::string name = b.text(b.member(w, at, "name"), at / "name");
    const std::string kind = w.contains("kind") ? b.text(w["kind"], at / "kind") : "panel";
    if (!widget_kinds.contains(kind)) {
        b.fail(at / "kind",
               fmt::format("unknown kind \"{}\"; one of: {}", kind, choices(widget_kinds)));
    }
    auto& object = new_widget(b, parent, name);
    place(b, *object.get_component<RectTransform>(), w, at);

    const bool control = kind == "button" || kind == "scrollbar" || kind == "slider";
    // A widget of any kind gets an image once it has a "color"; a text with one is drawn on a
    // coloured background. For images and controls the colour is required.
    if (w.contains("color")) {
        add_image(b, object, w, at);
    } else if (kind == "image" || control) {
        b.fail(at, fmt::format("a {} needs a color", kind));
    }
    if (kind == "text") {
        add_label(b, object, w, at);
    } else if (kind == "button") {
        auto& button = object.add_component<Button>();
        bind_control(b, button, w, at);
        if (w.contains("on_click")) {
            add_bindings(b, button.on_click, w["on_click"], at / "on_click");
        }
        if (w.contains("keys")) {
            add_keys(b, object, w["keys"], at / "keys");
        }
        if (w.contains("text")) {
            // The caption is a label of its own, so a screen can restyle it.
            auto& caption = new_widget(b, object, name + " Caption");
            caption.get_component<RectTransform>()->fill_parent();
            add_label(b, caption, w, at);
        }
    } else if (kind == "scrollbar") {
        auto& bar = object.add_component<Scrollbar>();
        if (w.contains("handle_size")) {
            bar.set_handle_size(b.number(w["handle_size"], at / "handle_size"));
        }
        bind_control(b, bar, w, at);
        add_range(b, bar, w, at);
    } else if (kind == "slider") {
        auto& slider = object.add_component<Slider>();
        // The limits have to be set before add_range gives the slider its value, since a value is
        // kept within the range. With the default range of 0 to 1, a "value" of 5 would be cut
        // down before a "max" of 10 arrived.
        if (w.contains("min")) {
            slider.set_min_value(b.number(w["min"], at / "min"));
        }
        if (w.contains("max")) {
            slider.set_max_value(b.number(w["max"], at / "max"));
        }
        if (w.contains("whole_numbers")) {
            slider.set_whole_numbers(b.flag(w["whole_numbers"], at / "whole_numbers"));
        }
        bind_control(b, slider, w, at);
        add_range(b, slider, w, at);
    } else if (w.contains("text")) {
        b.fail(at / "text", fmt::format("a {} shows no text; use a text or a button", kind));
    }
    if (kind != "button" && w.contains("keys")) {
        b.fail(at / "keys", fmt::format("a {} takes no keys; only a button does", kind));
    }
    if (!control) {
        // Refused because a widget that is not a control would never run these bindings, and the
        // mistake would go unnoticed.
        for (const char* key :
             {"on_click", "on_press", "on_release", "on_hold", "on_change", "interactable"}) {
            if (w.contains(key)) {
                b.fail(at / key, fmt::format("a {} is not a control", kind));
            }
        }
    }
    if (w.contains("back")) {
        add_bindings(b, object.add_component<BackAction>().on_back, w["back"], at / "back");
    }
    build_children(b, w, at, object);
    // After the children, so that tracks can be checked against them.
    if (w.contains("animation")) {
        add_animation(b, object, w["animation"], at / "animation");
    }
    // Needs the children's final sizes, hence its place after build_children; inner containers
    // have arranged their own children by then.
    lay_out(b, object, w, at);
    if (w.contains("active")) {
        object.set_active(b.flag(w["active"], at / "active"));
    }
}

// "Header/Cash" below the root; "Grid/*" stands for every child of Grid, in order.
std::vector<GameObject*> resolve(Build& b, GameObject& root, const std::string& path,
                                 const Pointer& at) {
    if (path.size() >= 2 && path.ends_with("/*")) {
        GameObject* parent = ScreenLoader::find_path(root, path.substr(0, path.size() - 2));
        if (!parent) {
            b.fail(at, fmt::format("no widget at \"{}\"", path.substr(0, path.size() - 2)));
        }
        return parent->children();
    }
    GameObject* object = ScreenLoader::find_path(root, path);
    if (!object) {
        b.fail(at, fmt::format("no widget at \"{}\"", path));
    }
    return {object};
}

// Hands widgets to the fields that a target's class has declared as wires. The widgets must all be
// built by now, because paths are resolved at once.
void wire(Build& b, GameObject& root, const json& wires, const Pointer& at) {
    if (!wires.is_object()) {
        b.fail(at, "must map component classes to their fields");
    }
    for (const auto& [class_name, fields] : wires.items()) {
        const Pointer cat = at / class_name;
        Component& target = b.find_target(class_name, cat);
        if (!fields.is_object()) {
            b.fail(cat, "must map field names to widget paths");
        }
        for (const auto& [field, paths] : fields.items()) {
            const Pointer fat = cat / field;
            const WireInfo* info = target.type().find_wire(field);
            if (!info) {
                b.fail(fat, fmt::format("{} has no widget field \"{}\"", class_name, field));
            }
            std::vector<GameObject*> objects;
            if (paths.is_array()) {
                if (!info->list) {
                    b.fail(fat, "takes one widget path, not a list");
                }
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    auto found = resolve(b, root, b.text(paths[i], fat / i), fat / i);
                    objects.insert(objects.end(), found.begin(), found.end());
                }
            } else {
                objects = resolve(b, root, b.text(paths, fat), fat);
                if (!info->list && objects.size() != 1) {
                    b.fail(fat, "takes one widget, not every child of one");
                }
            }
            // The wire itself decides whether the widgets suit the field, and returns a text only
            // when something is wrong with them.
            if (auto problem = info->wire(target, objects)) {
                b.fail(fat,
                       fmt::format("{} needs a {}: the widget {}", field, info->expects, *problem));
            }
        }
    }
}

// Plain fields the screen sets: prices, tips and the like.
void set_values(Build& b, const json& values, const Pointer& at) {
    if (!values.is_object()) {
        b.fail(at, "must map component classes to their fields");
    }
    for (const auto& [class_name, fields] : values.items()) {
        const Pointer cat = at / class_name;
        Component& target = b.find_target(class_name, cat);
        if (!fields.is_object()) {
            b.fail(cat, "must map field names to values");
        }
        for (const auto& [field, value] : fields.items()) {
            const FieldInfo* info = target.type().find_field(field);
            // A field that is known but has no writer is treated like an unknown one: a screen
            // cannot set it.
            if (!info || !info->write) {
                b.fail(cat / field,
                       fmt::format("{} has no field \"{}\" a screen can set", class_name, field));
            }
            // The writer converts the JSON value and returns false for one it cannot take. The
            // message then quotes that value as it appears in the file.
            if (!info->write(target, value)) {
                b.fail(cat / field,
                       fmt::format("{}.{} cannot take {}", class_name, field, value.dump()));
            }
        }
    }
}

// Puts one PanelAnimator on the root and binds each panel to a named parameter. Paths are looked
// up from the root, so this runs after the widgets are built. Without a "transition" a panel
// fades, and without a "duration" it uses the animator's default.
void animate(Build& b, GameObject& root, const json& spec, const Pointer& at) {
    auto& animator = root.add_component<PanelAnimator>();
    const auto& panels = b.member(spec, at, "panels");
    if (!panels.is_array()) {
        b.fail(at / "panels", "must be a list of panels");
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const auto& p = panels[i];
        const Pointer pat = at / "panels" / i;
        for (const auto& [key, value] : p.items()) {
            if (key != "parameter" && key != "panel" && key != "transition" && key != "duration") {
                b.fail(pat / key, "unknown key; a panel has parameter, panel, transition and "
                                  "duration");
            }
        }
        const auto parameter = b.text(b.member(p, pat, "parameter"), pat / "parameter");
        const auto path = b.text(b.member(p, pat, "panel"), pat / "panel");
        GameObject* panel = ScreenLoader::find_path(root, path);
        if (!panel) {
            b.fail(pat / "panel", fmt::format("no widget at \"{}\"", path));
        }
        const float duration = p.contains("duration") ? b.number(p["duration"], pat / "duration")
                                                      : PanelAnimator::default_duration;
        const PanelTransition transition =
            p.contains("transition")
                ? b.pick(transitions, p["transition"], pat / "transition", "transition")
                : PanelTransition::Fade;
        animator.bind_panel(parameter, *panel, duration, transition);
    }
}

// A screen either brings its own canvas or is loaded under a parent, not both and not neither. In
// the second case the parent itself is returned as the root, which load() later uses to tell the
// two cases apart.
GameObject& make_root(Build& b, const json& file, GameObject* parent) {
    if (!file.contains("canvas")) {
        if (!parent) {
            b.fail(Pointer(), "needs \"canvas\", or a parent to be loaded under");
        }
        return *parent;
    }
    if (parent) {
        b.fail(Pointer("/canvas"), "a screen loaded under a parent has no canvas of its own");
    }
    const auto& spec = file["canvas"];
    const Pointer at("/canvas");
    // Reading the name also proves that "canvas" is an object, which the loop below depends on.
    auto& object = b.world().create_object(b.text(b.member(spec, at, "name"), at / "name"));
    object.set_layer(ui_layer);
    auto& canvas = object.add_component<Canvas>();
    for (const auto& [key, value] : spec.items()) {
        if (key == "sort_order") {
            canvas.sort_order = b.whole(value, at / key);
        } else if (key == "navigation") {
            canvas.keyboard_navigation = b.flag(value, at / key);
        } else if (key != "name") {
            b.fail(at / key, "unknown key; a canvas has name, sort_order and navigation");
        }
    }
    return object;
}

} // namespace

ScreenLoader::ScreenLoader(nlohmann::json styles, Includes includes)
    : styles_(std::move(styles)), includes_(std::move(includes)) {
    // A null value is refused as well, so a loader without shared styles must be given an empty
    // object.
    if (!styles_.is_object()) {
        throw ScreenError("the shared styles must be an object of named styles");
    }
}

// On success returns the new canvas object, or `parent` itself when one was given. `targets` is
// used only while loading: the callbacks keep handles to the components, not the list.
GameObject& ScreenLoader::load(World& world, std::string_view file_name, std::string_view text,
                               const std::vector<Component*>& targets, GameObject* parent) const {
    const std::string name(file_name);
    json file = parse_file(name, text);
    // A copy, because the file's own styles are merged into it and must not leak into the next
    // screen that this loader builds.
    json styles = styles_;
    // Reports mistakes found before the styles are complete.
    Build probe(world, name, targets, styles, includes_);
    if (!file.is_object()) {
        probe.fail(Pointer(), "a screen file is a JSON object");
    }
    for (const auto& [key, value] : file.items()) {
        if (!file_keys.contains(key)) {
            probe.fail(Pointer("/" + key), "unknown key; a screen has canvas, styles, back, "
                                           "widgets, animator, wire and values");
        }
    }
    if (file.contains("styles")) {
        if (!file["styles"].is_object()) {
            probe.fail(Pointer("/styles"), "must be an object of named styles");
        }
        // A style in the file replaces a shared one of the same name as a whole; keys of the
        // shared style are not carried over.
        styles.update(file["styles"]);
    }
    Build build(world, name, targets, styles, includes_);
    GameObject& root = make_root(build, file, parent);
    // When loading under a parent, children from this index on belong to this screen. If the
    // parent had 3 children and 2 were added before the error, those at 3 and 4 are destroyed and
    // the first 3 stay.
    const std::size_t before = root.children().size();
    try {
        const auto& widgets = build.member(file, Pointer(), "widgets");
        if (!widgets.is_array()) {
            build.fail(Pointer("/widgets"), "must be a list of widgets");
        }
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            build_widget(build, widgets[i], Pointer("/widgets") / i, root);
        }
        if (file.contains("back")) {
            add_bindings(build, root.add_component<BackAction>().on_back, file["back"],
                         Pointer("/back"));
        }
        if (file.contains("animator")) {
            animate(build, root, file["animator"], Pointer("/animator"));
        }
        if (file.contains("wire")) {
            wire(build, root, file["wire"], Pointer("/wire"));
        }
        if (file.contains("values")) {
            set_values(build, file["values"], Pointer("/values"));
        }
    } catch (const ScreenError&) {
        // Nothing half-built stays behind.
        if (&root != parent) {
            world.destroy(root);
        } else {
            const auto& children = root.children();
            for (std::size_t i = before; i < children.size(); ++i) {
                world.destroy(*children[i]);
            }
        }
        throw;
    }
    return root;
}

// Names the required widget fields that are still empty. An empty result means that each wire not
// marked optional is bound, so call it after load().
std::vector<std::string> ScreenLoader::unbound_wires(const Component& component) {
    std::vector<std::string> names;
    for (const auto& wire : component.type().wires()) {
        if (!wire.optional && !wire.bound(component)) {
            names.push_back(wire.name);
        }
    }
    return names;
}

// Follows the names one child at a time: "Header/Cash" looks for Header below the root, then for
// Cash below Header. Gives null as soon as a name is missing. A slash at the end is ignored, so
// "Header/" finds Header.
GameObject* ScreenLoader::find_path(GameObject& root, std::string_view path) {
    GameObject* at = &root;
    if (path == ".") {
        return at;
    }
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        at = at->find_child(name);
        if (!at) {
            return nullptr;
        }
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // Still at the root only when the path was empty, and that names no widget. The root has to be
    // asked for with ".".
    return at == &root ? nullptr : at;
}

} // namespace engine
