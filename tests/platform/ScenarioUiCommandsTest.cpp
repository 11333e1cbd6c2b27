/*
 * Runs click, drag, print-scene and print-widget lines against one menu scene and compares the
 * JSON printed for them. build_menu lays out the widgets and ties them to two Counters, one for
 * controls a click should reach and one for those it should not. play() registers that scene, runs
 * the text and strips the frame and time from each line. The tests then read the Counters from the
 * world, which belongs to the caller's HeadlessPlatform and so is still there after the run.
 */
#include "../engine/support/TestComponents.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <gtest/gtest.h>
#include <sstream>

using platform::HeadlessPlatform;
using platform::ScenarioRunner;
using testing_support::Counter;

namespace {

// Plain json keeps its keys sorted, so comparing lines here does not depend on the order they were
// printed in.
struct Outcome {
    int status;
    std::vector<nlohmann::json> lines;
    std::string errors;
};

// A screen at the reference size, so widget pixels are screen pixels: a
// button bound to a Counter's Tick and, bound to another Counter, buttons a
// finger cannot reach; a panel over one of them; range controls that write
// their value into the first Counter.
void build_menu(engine::World& world) {
    auto& logic = world.create_object("Logic");
    // The button callbacks and the scrollbar's lambda go on using these Counters after build_menu
    // returns, so the components must stay in place for as long as the menu can be used.
    auto& reached = logic.add_component<Counter>();
    auto& stray = world.create_object("Stray").add_component<Counter>();

    auto& root = world.create_object("Canvas");
    root.add_component<engine::RectTransform>();
    root.add_component<engine::Canvas>().set_screen_size({1280.0f, 720.0f});
    auto widget = [&world](const std::string& name, glm::vec2 corner, glm::vec2 size,
                           engine::GameObject& parent) -> engine::GameObject& {
        auto& object = world.create_object(name, &parent);
        auto& rect = object.add_component<engine::RectTransform>();
        // With both anchors and the pivot at zero, anchored_position is the offset from the
        // parent's corner and size_delta is the plain size. Play at (100, 100) sized 200 by 100
        // therefore spans 100 to 300 across and 100 to 200 along the other axis.
        rect.set_anchors({0, 0}, {0, 0});
        rect.pivot = {0, 0};
        rect.anchored_position = corner;
        rect.size_delta = size;
        return object;
    };
    auto button = [&](const std::string& name, glm::vec2 corner, Counter& target,
                      engine::GameObject& parent) -> engine::Button& {
        auto& object = widget(name, corner, {200, 100}, parent);
        object.add_component<engine::Image>();
        auto& pressable = object.add_component<engine::Button>();
        pressable.on_click.push_back(engine::Selectable::call(target, "Tick"));
        return pressable;
    };

    auto& play = button("Play", {100, 100}, reached, root);
    // The caption covers the whole button, yet a click on Play must still land: a button's own
    // child does not count as covering it. The colour tags are there to show that print-widget
    // gives the text without markup.
    auto& caption = widget("Play Caption", {0, 0}, {200, 100}, play.game_object());
    caption.add_component<engine::Text>("<color=yellow>PLAY</color>");
    button("Hidden", {400, 100}, stray, root).game_object().set_active(false);
    button("Locked", {700, 100}, stray, root).interactable = false;
    // Starts at x = 1400, beyond the 1280 wide screen.
    button("Far", {1400, 100}, stray, root);
    button("Behind", {1000, 100}, stray, root);
    // Spans 950 to 1250 by 50 to 250, which takes in all of Behind at 1000 to 1200 by 100 to 200.
    // It is created after Behind, under the same parent, so it lies on top.
    auto& overlay = widget("Overlay", {950, 50}, {300, 200}, root);
    overlay.add_component<engine::Image>();
    widget("Notice", {0, 0}, {300, 50}, overlay).add_component<engine::Text>("Soon");

    // Two objects named Close: the hidden dialog's comes first in the scene.
    auto& dialog = widget("Dialog", {0, 300}, {600, 100}, root);
    button("Close", {0, 0}, stray, dialog);
    // Only the parent is switched off. The Close inside keeps its own active flag and is hidden
    // through the dialog, so a check of the button's flag alone would miss it.
    dialog.set_active(false);
    auto& toolbar = widget("Toolbar", {600, 300}, {600, 100}, root);
    button("Close", {0, 0}, reached, toolbar);

    auto& volume = widget("Volume", {100, 500}, {400, 40}, root).add_component<engine::Scrollbar>();
    // Capturing the reference by reference binds the Counter itself, not the local name, so the
    // lambda outlives this function without dangling. Speed serves as the record of the last value
    // reported.
    volume.on_value_changed.push_back([&reached](float value) { reached.speed = value; });
    widget("Level", {600, 500}, {200, 40}, root).add_component<engine::Slider>(0.0f, 10.0f, 5.0f);
    auto& backwards = widget("Backwards", {900, 500}, {200, 40}, root)
                          .add_component<engine::Slider>(0.0f, 10.0f, 5.0f);
    // Same range as Level but sliding the other way, so a drag that ignored the direction would
    // give 7.5 instead of 2.5 for the fraction 0.25.
    backwards.direction = engine::SlideDirection::RightToLeft;
    auto& fill = widget("Bar Fill", {100, 600}, {400, 20}, root).add_component<engine::Image>();
    // A quarter is exact in binary, so the float still equals 0.25 after passing through JSON.
    fill.set_fill_amount(0.25f);

    // Created without a parent, so there is no Canvas above it.
    auto& loose = world.create_object("Loose");
    loose.add_component<engine::RectTransform>();
    loose.add_component<engine::Button>();
}

Outcome play(HeadlessPlatform& headless, std::string_view text) {
    // This only stores the builder; the menu exists once a "scene Menu" line has run.
    headless.world().register_scene("Menu", build_menu);
    std::ostringstream out;
    std::ostringstream err;
    ScenarioRunner runner(headless, out, err);
    Outcome outcome{runner.run_text(text, "ui.scenario"), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        auto parsed = nlohmann::json::parse(line);
        // Checked here and then erased, so the tests can compare whole lines without knowing the
        // timing. It is an EXPECT because ASSERT needs a function returning void.
        EXPECT_TRUE(parsed.contains("frame") && parsed.contains("time")) << line;
        parsed.erase("frame");
        parsed.erase("time");
        outcome.lines.push_back(std::move(parsed));
    }
    return outcome;
}

// Both the object and its Counter must exist, as neither pointer is tested. Call it only after a
// run that got past "scene Menu".
Counter& counter_on(HeadlessPlatform& headless, const char* object) {
    return *headless.world().find(object)->get_component<Counter>();
}

} // namespace

TEST(ScenarioUiCommands, ClicksReachOnlyWhatAFingerCouldReach) {
    HeadlessPlatform headless;
    // A click that cannot land is a result, not an error: it prints clicked as false with a
    // reason, the run goes on and the status stays 0. The bare name Close must pick the toolbar's
    // visible button although the dialog's comes first, while the full path must pick the hidden
    // one.
    const auto outcome = play(headless, "scene Menu\n"
                                        "click Play\n"
                                        "click Canvas/Play\n"
                                        "click Hidden\n"
                                        "click Locked\n"
                                        "click Far\n"
                                        "click Behind\n"
                                        "click Loose\n"
                                        "click Close\n"
                                        "click Canvas/Dialog/Close\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const std::vector<nlohmann::json> expected = {
        {{"kind", "click"}, {"name", "Play"}, {"clicked", true}},
        {{"kind", "click"}, {"name", "Canvas/Play"}, {"clicked", true}},
        {{"kind", "click"}, {"name", "Hidden"}, {"clicked", false}, {"reason", "hidden"}},
        {{"kind", "click"}, {"name", "Locked"}, {"clicked", false}, {"reason", "not interactable"}},
        {{"kind", "click"}, {"name", "Far"}, {"clicked", false}, {"reason", "off screen"}},
        {{"kind", "click"},
         {"name", "Behind"},
         {"clicked", false},
         {"reason", "covered by Overlay"}},
        {{"kind", "click"}, {"name", "Loose"}, {"clicked", false}, {"reason", "no canvas"}},
        {{"kind", "click"}, {"name", "Close"}, {"clicked", true}},
        {{"kind", "click"},
         {"name", "Canvas/Dialog/Close"},
         {"clicked", false},
         {"reason", "hidden"}},
    };
    ASSERT_EQ(outcome.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outcome.lines[i], expected[i]) << "line " << i + 2;
    }
    EXPECT_EQ(counter_on(headless, "Logic").calls, 3) << "Play twice and the toolbar's Close";
    // Stray is the target of each button that must not be reached, so one stray click would show
    // here.
    EXPECT_EQ(counter_on(headless, "Stray").calls, 0);
    auto* button = headless.world().find("Play")->get_component<engine::Button>();
    EXPECT_FALSE(button->pressed()) << "the finger was lifted";
}

TEST(ScenarioUiCommands, DragsSetTheValueAlongTheSlideDirectionAndNotify) {
    HeadlessPlatform headless;
    const auto outcome = play(headless, "scene Menu\n"
                                        "drag Volume 0.75\n"
                                        "drag Level 1\n"
                                        "drag Backwards 0.25\n"
                                        "drag Level 0\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    // The fraction is scaled into the control's range: 1 on Level's 0 to 10 gives 10, and 0.25 on
    // Backwards gives 2.5, counted from the end where its slide starts. Level is dragged to both
    // ends to cover the limits.
    const std::vector<std::pair<const char*, float>> expected = {
        {"Volume", 0.75f}, {"Level", 10.0f}, {"Backwards", 2.5f}, {"Level", 0.0f}};
    ASSERT_EQ(outcome.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& line = outcome.lines[i];
        EXPECT_EQ(line["kind"], "drag");
        EXPECT_EQ(line["name"], expected[i].first);
        EXPECT_EQ(line["clicked"], true) << line;
        EXPECT_FLOAT_EQ(line["value"].get<float>(), expected[i].second) << line;
    }
    EXPECT_FLOAT_EQ(counter_on(headless, "Logic").speed, 0.75f) << "the scrollbar's callback ran";
}

TEST(ScenarioUiCommands, WidgetsPrintOnlyTheKeysThatApply) {
    HeadlessPlatform headless;
    // The first print-scene comes before a scene is loaded and must print a null name. The last
    // line shows that a name may contain a space: the words after the command are taken together.
    const auto outcome = play(headless, "print-scene\n"
                                        "scene Menu\n"
                                        "print-scene\n"
                                        "print-widget Play\n"
                                        "print-widget Locked\n"
                                        "print-widget Hidden\n"
                                        "print-widget Volume\n"
                                        "print-widget Level\n"
                                        "print-widget Overlay\n"
                                        "print-widget Notice\n"
                                        "print-widget Bar Fill\n");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    auto widget = [](const char* name, const char* kind, bool active) {
        return nlohmann::json{
            {"kind", "widget"}, {"name", name}, {"widget", kind}, {"active", active}};
    };
    // Takes the line by value, so update() adds the extra keys to a copy.
    auto with = [](nlohmann::json line, const nlohmann::json& extra) {
        line.update(extra);
        return line;
    };
    // Lines are compared whole, so a key that should have been left out fails the test just as a
    // missing one does. Hidden shows that active and interactable are separate: it is inactive but
    // still interactable. Play reports its caption's text, while Overlay, which also has a text
    // child, reports none.
    const std::vector<nlohmann::json> expected = {
        {{"kind", "scene"}, {"name", nullptr}},
        {{"kind", "scene"}, {"name", "Menu"}},
        with(widget("Play", "button", true), {{"interactable", true}, {"text", "PLAY"}}),
        with(widget("Locked", "button", true), {{"interactable", false}}),
        with(widget("Hidden", "button", false), {{"interactable", true}}),
        with(widget("Volume", "scrollbar", true), {{"interactable", true}, {"value", 0.0}}),
        with(widget("Level", "slider", true), {{"interactable", true}, {"value", 5.0}}),
        widget("Overlay", "panel", true),
        with(widget("Notice", "text", true), {{"text", "Soon"}}),
        with(widget("Bar Fill", "image", true), {{"fill", 0.25}}),
    };
    ASSERT_EQ(outcome.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outcome.lines[i], expected[i]);
    }
}

TEST(ScenarioUiCommands, WhatCannotBeDoneStopsTheRunAtItsLine) {
    struct Case {
        std::string line;
        std::string expected;
        // True for mistakes visible in the text alone, such as a bad fraction, word count or path.
        // False for those that need the built scene, such as a missing object or one without the
        // right control.
        bool before_the_run;
    };
    const Case cases[] = {
        {"drag Volume 1.5", "drag takes a fraction from 0 to 1 after the name, not \"1.5\"", true},
        {"drag Volume half", "drag takes a fraction from 0 to 1 after the name, not \"half\"",
         true},
        {"drag Volume", "drag takes 2 to 99 arguments, got 1", true},
        {"click Canvas//Play",
         "\"Canvas//Play\" is not a path of object names: a name in it is "
         "empty",
         true},
        {"print-scene now", "print-scene takes 0 argument(s), got 1", true},
        {"click Nobody", "there is no live object named \"Nobody\"", false},
        {"click Canvas/Nobody", "there is no live object at \"Canvas/Nobody\"", false},
        {"click Overlay", "\"Overlay\" has no control to click", false},
        {"drag Play 0.5", "\"Play\" has no scrollbar or slider to drag", false},
        {"print-widget Logic", "\"Logic\" is not a widget: it has no RectTransform", false},
    };
    for (const auto& c : cases) {
        HeadlessPlatform headless;
        const auto outcome =
            play(headless, "scene Menu\nprint-scene\n" + c.line + "\nclick Play\n");
        EXPECT_EQ(outcome.status, ScenarioRunner::exit_scenario_error) << c.line;
        EXPECT_EQ(outcome.errors, "ui.scenario:3: " + c.expected + "\n");
        EXPECT_EQ(outcome.lines.size(), c.before_the_run ? 0u : 1u) << c.line;
        // When the text is refused up front the menu is never built, so there is no Logic object
        // and counter_on would dereference a null pointer.
        if (!c.before_the_run) {
            EXPECT_EQ(counter_on(headless, "Logic").calls, 0) << "nothing after it ran";
        }
    }
}
