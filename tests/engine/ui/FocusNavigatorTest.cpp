/*
 * Checks moving through a menu by keyboard: which control gets the focus, when its ring shows, and
 * what Return, Space, the arrows, Escape and Back do. Menu builds a fixed screen with an Input and
 * a FocusNavigator; its helpers press a key for one frame, send pointer events to the canvas and
 * report the focus by name. One rule runs through many tests: when no ring is showing, the first
 * navigation key only shows it and does nothing else, so expected sequences often start one key
 * late. The last test drives the same behaviour through a scenario script.
 */
#include "engine/ui/FocusNavigator.hpp"

#include "UiFixture.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/BackAction.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Slider.hpp"
#include "platform/headless/HeadlessPlatform.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using engine::BackAction;
using engine::Button;
using engine::FocusNavigator;
using engine::GameObject;
using engine::Key;
using engine::Scrollbar;
using engine::Selectable;

namespace {

using Names = std::vector<std::string>;

// A menu canvas, in reference pixels from the bottom left:
//
//   y 500   [a] [b] [c]   [covered]  (hidden)
//   y 350     [ volume ]
//   y 200       [below]
//
// "covered" sits under an image that takes touches; "hidden" is inactive.
struct Menu {
    ui_testing::UiScene scene;
    std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
    // Needs the scene's world, so scene has to stay the first member.
    FocusNavigator& navigator = FocusNavigator::install(scene.world);
    Names clicks;
    std::vector<float> values;

    // Members are built from top to bottom, and each makes its widget as it is built. The order of
    // these lines is therefore the order the Tab tests expect, and moving one changes their
    // results. The cover comes after the button it hides so that it is drawn over it.
    Button& a = button("a", {100, 500});
    Button& b = button("b", {300, 500});
    Button& c = button("c", {500, 500});
    Scrollbar& volume = scene.widget("volume", {250, 350}, {250, 40}).add_component<Scrollbar>();
    Button& below = button("below", {300, 200});
    Button& covered = button("covered", {700, 500});
    engine::Image& cover =
        scene.widget("cover", {650, 450}, {200, 200}).add_component<engine::Image>();
    Button& hidden = button("hidden", {900, 500});

    Menu() {
        scene.world.set_service<engine::Input>(input);
        scene.world.add_system(input);
        // Without this the navigator ignores the canvas and its keys.
        scene.canvas.keyboard_navigation = true;
        hidden.game_object().set_active(false);
        // Records reported changes only, so a press that leaves the value as it was adds nothing.
        volume.on_value_changed.push_back([this](float value) { values.push_back(value); });
    }

    // Makes a button whose clicks are recorded by name, with its bottom-left corner at the given
    // point. The name is captured by value because the parameter is a reference that may not
    // outlive the call.
    Button& button(const std::string& name, glm::vec2 corner) {
        auto& made = scene.widget(name, corner, {150, 80}).add_component<Button>();
        made.on_click.push_back([this, name] { clicks.push_back(name); });
        return made;
    }

    // Pressed for one frame, then let go.
    void tap(Key key) {
        // The step sits between press and release so that one frame sees the key go down.
        // Releasing it afterwards lets the next tap of the same key count as a new press.
        input->press(key);
        scene.world.step(1.0 / 60.0);
        input->release(key);
    }
    void tap(std::initializer_list<Key> keys) {
        for (Key key : keys) {
            tap(key);
        }
    }
    // Sends the press and release straight to the canvas at the control's centre, without stepping
    // the world, so the effect is there as soon as this returns.
    void click_at(const Selectable& control) {
        const auto at =
            control.game_object().get_component<engine::RectTransform>()->screen_rect().centre();
        scene.canvas.pointer_down(at, 0);
        scene.canvas.pointer_up(at, 0);
    }
    void focus_on(const std::string& name) {
        // Also waits for the ring, because a control focused by pointer has none yet and the next
        // key would be spent on showing it. The limit of 20 ends the loop if the control cannot be
        // reached.
        for (int i = 0; i < 20 && (focus() != name || !navigator.focus_visible()); ++i) {
            tap(Key::Tab);
        }
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(focus(), name);
    }
    std::string focus() const {
        auto* focused = navigator.focused();
        return focused ? focused->game_object().name() : "nothing";
    }
    // The focus that each key in turn leads to.
    Names walk(std::initializer_list<Key> keys) {
        Names seen;
        for (Key key : keys) {
            tap(key);
            seen.push_back(focus());
        }
        return seen;
    }
};

TEST(FocusNavigation, TheFirstKeyOnlyShowsTheFocusOnTheFirstControl) {
    for (Key key : {Key::Tab, Key::RightArrow, Key::DownArrow, Key::Return, Key::Space}) {
        SCOPED_TRACE(engine::key_name(key));
        // A new menu for each key, since the first key has its special meaning only while nothing
        // is focused.
        Menu menu;
        EXPECT_EQ(menu.focus(), "nothing");
        EXPECT_FALSE(menu.navigator.focus_visible());
        menu.tap(key);
        EXPECT_EQ(menu.focus(), "a");
        EXPECT_TRUE(menu.navigator.focus_visible());
        EXPECT_TRUE(menu.clicks.empty());
    }
}

TEST(FocusNavigation, TabGoesThroughTheReachableControlsInDrawOrderAndWraps) {
    Menu menu;
    // The covered and hidden buttons are left out, so the sixth Tab is already back at the first
    // control.
    EXPECT_EQ(menu.walk({Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab}),
              (Names{"a", "b", "c", "volume", "below", "a"}));

    // Uncovered and shown, the two take their places in the order.
    menu.cover.game_object().set_active(false);
    menu.hidden.game_object().set_active(true);
    // The last walk ended on a with the ring showing, so the first Tab here moves on to b at once.
    EXPECT_EQ(menu.walk({Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab}),
              (Names{"b", "c", "volume", "below", "covered", "hidden", "a"}));
}

TEST(FocusNavigation, ArrowsGoToTheNearestControlThatWayAndStayAtTheEdge) {
    Menu menu;
    menu.tap(Key::Tab);
    EXPECT_EQ(
        menu.walk({Key::RightArrow, Key::RightArrow, Key::RightArrow, Key::LeftArrow, Key::UpArrow,
                   Key::DownArrow, Key::DownArrow, Key::DownArrow, Key::UpArrow, Key::UpArrow}),
        (Names{"b", "c", "c", "b", "b", "volume", "below", "below", "volume", "b"}))
        << "covered and hidden controls to the right of c are passed over";

    // Down from a reaches the bar below it, though the bar's centre is off to
    // the right.
    menu.tap({Key::LeftArrow, Key::DownArrow});
    EXPECT_EQ(menu.focus(), "volume");

    menu.cover.game_object().set_active(false);
    // From the bar, Up leads to b and Right to c; the second Right now reaches the button that the
    // image had hidden.
    menu.tap({Key::UpArrow, Key::RightArrow, Key::RightArrow});
    EXPECT_EQ(menu.focus(), "covered");
}

TEST(FocusNavigation, AControlStraightThatWayBeatsANearerOneOffToTheSide) {
    Menu menu;
    auto& from = menu.scene.widget("from", {20, 20}, {100, 30}).add_component<Button>();
    menu.scene.widget("straight up", {20, 100}, {1000, 20}).add_component<Button>();
    menu.scene.widget("up and right", {200, 70}, {100, 30}).add_component<Button>();
    menu.focus_on("from");
    // The starting button spans x 20 to 120. The wide bar spans 20 to 1020 and so lies right above
    // it, though its centre is at 520. The other button starts at x 200 and has its centre much
    // nearer, at 250, but is off to the side.
    menu.tap(Key::UpArrow);
    EXPECT_EQ(menu.focus(), "straight up") << "a wide bar right above, centred far off";
    menu.click_at(from);
    // The click put the focus back on the starting button without a ring, so the first Right shows
    // it and only the second moves.
    menu.tap({Key::RightArrow, Key::RightArrow});
    EXPECT_EQ(menu.focus(), "up and right") << "the nearest when none lies straight that way";
}

TEST(FocusNavigation, ANeighbourInTheSameRowIsNotUpOrDownOfIt) {
    Menu menu;
    // b a few pixels higher than a, as a hand-made layout has it.
    menu.b.game_object().get_component<engine::RectTransform>()->anchored_position.y = 506;
    menu.tap(Key::Tab);
    // The top of b is now at 586 and that of a at 580. Six pixels in controls 80 high must not
    // make b count as above a.
    menu.tap(Key::UpArrow);
    EXPECT_EQ(menu.focus(), "a");
    menu.tap(Key::RightArrow);
    menu.tap(Key::DownArrow);
    EXPECT_EQ(menu.focus(), "volume") << "from b, not a";
}

TEST(FocusNavigation, ReturnAndSpaceClickTheFocusedButtonWhileItIsUsable) {
    Menu menu;
    // The first Tab shows the ring on a and the second moves to b, so each of the other two keys
    // gives one click.
    menu.tap({Key::Tab, Key::Tab, Key::Return, Key::Space});
    EXPECT_EQ(menu.clicks, (Names{"b", "b"}));

    // Both in one frame are one press.
    menu.input->press(Key::Return);
    menu.tap(Key::Space);
    menu.input->release(Key::Return);
    EXPECT_EQ(menu.clicks, (Names{"b", "b", "b"}));

    // A control that cannot be used loses the focus, so the next key is a first key again and does
    // not click.
    menu.b.interactable = false;
    menu.tap(Key::Return);
    EXPECT_EQ(menu.clicks.size(), 3u) << "greyed out: no click";
    EXPECT_EQ(menu.focus(), "a") << "the key found the first control again";

    // Tab passes the greyed b; Return on the bar does nothing.
    menu.tap({Key::Tab, Key::Tab, Key::Return});
    EXPECT_EQ(menu.focus(), "volume");
    EXPECT_EQ(menu.clicks.size(), 3u);
    EXPECT_FLOAT_EQ(menu.volume.value(), 0.0f);
}

TEST(FocusNavigation, LeftAndRightChangeARangeByATenthUpAndDownLeaveIt) {
    Menu menu;
    menu.tap({Key::Tab, Key::DownArrow});
    ASSERT_EQ(menu.focus(), "volume");
    menu.tap(Key::LeftArrow);
    EXPECT_TRUE(menu.values.empty()) << "already at the bottom: no change to report";
    // Two presses more than the range needs, to show that the value stops at 1 and reports nothing
    // further.
    for (int i = 0; i < 12; ++i) {
        menu.tap(Key::RightArrow);
    }
    ASSERT_EQ(menu.values.size(), 10u) << "ten steps to the top, then no change";
    EXPECT_FLOAT_EQ(menu.values[0], 0.1f);
    EXPECT_EQ(menu.volume.value(), 1.0f);
    menu.tap({Key::LeftArrow, Key::LeftArrow});
    // Compared exactly on purpose: taking 0.1 from 1.0 twice in floats can leave a small error,
    // which a tolerant check would hide.
    EXPECT_EQ(menu.volume.value(), 0.8f) << "on the step itself, not a hair off it";
    EXPECT_EQ(menu.focus(), "volume");
    EXPECT_EQ(menu.walk({Key::DownArrow, Key::UpArrow, Key::UpArrow}),
              (Names{"below", "volume", "b"}));

    // A value dragged between the steps moves by a tenth from where it is.
    menu.volume.set_value_without_notify(0.35f);
    // The last walk ended on b, so Down is needed to return to the bar. From 0.35 the step gives
    // 0.45 and does not snap to 0.4 or 0.5.
    menu.tap({Key::DownArrow, Key::RightArrow});
    EXPECT_FLOAT_EQ(menu.volume.value(), 0.45f);
}

TEST(FocusNavigation, RangesOfOtherShapesStepAsTheyAreDrawn) {
    struct Case {
        const char* what;
        float min, max, value;
        bool whole;
        engine::SlideDirection direction;
        float after_right;
    };
    // A step is a tenth of the range, so 0 to 100 moves by 10. For whole numbers from 0 to 3 a
    // tenth is 0.3, which would round back to where it was, so the step has to be 1 there. With
    // equal ends there is nowhere to go.
    const Case cases[] = {
        {"0 to 100", 0, 100, 50, false, engine::SlideDirection::LeftToRight, 60},
        {"whole numbers 0 to 3 still move", 0, 3, 1, true, engine::SlideDirection::LeftToRight, 2},
        {"right to left: Right lowers it", 0, 1, 0.5f, false, engine::SlideDirection::RightToLeft,
         0.4f},
        {"an empty range stays", 2, 2, 2, false, engine::SlideDirection::LeftToRight, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu;
        auto& slider = menu.scene.widget("slider", {600, 100}, {300, 40})
                           .add_component<engine::Slider>(c.min, c.max, c.value);
        slider.set_whole_numbers(c.whole);
        slider.direction = c.direction;
        // Tabs until the slider has the focus and its ring, so the Right that follows changes the
        // value at once.
        menu.focus_on("slider");
        menu.tap(Key::RightArrow);
        EXPECT_FLOAT_EQ(slider.value(), c.after_right);
    }
}

TEST(FocusNavigation, FocusThatWasLostStartsAgainFromTheFirstControl) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and get the menu
        // of their own case as an argument.
        void (*lose)(Menu&);
    };
    const Case cases[] = {
        {"hidden", [](Menu& m) { m.c.game_object().set_active(false); }},
        {"disabled", [](Menu& m) { m.c.set_enabled(false); }},
        {"covered",
         [](Menu& m) {
             // Spans 480 to 680 by 480 to 610 and so covers all of c, which lies at 500 to 650 by
             // 500 to 580.
             m.scene.widget("tooltip", {480, 480}, {200, 130}).add_component<engine::Image>();
         }},
        {"destroyed",
         [](Menu& m) {
             m.scene.world.destroy(m.c.game_object());
             m.scene.world.step(1.0 / 60.0);
         }},
        {"moved off the screen",
         [](Menu& m) {
             m.c.game_object().get_component<engine::RectTransform>()->anchored_position.x = 2000;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu;
        menu.tap({Key::Tab, Key::RightArrow, Key::RightArrow});
        ASSERT_EQ(menu.focus(), "c");
        c.lose(menu);
        // In most cases no frame has run since the control was lost, so the navigator must judge
        // this when asked and not at the next step.
        EXPECT_EQ(menu.focus(), "nothing");
        EXPECT_FALSE(menu.navigator.focus_visible());
        menu.tap(Key::LeftArrow);
        EXPECT_EQ(menu.focus(), "a") << "focused, not moved left of it";
        EXPECT_TRUE(menu.navigator.focus_visible());
    }
}

TEST(FocusNavigation, AFocusedDialogTakesTheFocusFromTheScreenBehindIt) {
    Menu menu;
    // Its image fills the screen and takes touches, so while the dialog is active no control
    // behind it can be reached.
    auto& dialog = menu.scene.widget("dialog", {0, 0}, {1280, 720});
    dialog.add_component<engine::Image>();
    auto& confirm = menu.button("confirm", {400, 300});
    confirm.game_object().set_parent(&dialog);
    auto& cancel = menu.button("cancel", {700, 300});
    cancel.game_object().set_parent(&dialog);
    dialog.set_active(false);

    menu.tap({Key::Tab, Key::Tab});
    ASSERT_EQ(menu.focus(), "b");
    // Runs after the recorder that Menu added, in the middle of the click, so the focused button
    // becomes covered while its own click is being handled.
    menu.b.on_click.push_back([&dialog] { dialog.set_active(true); });
    menu.tap(Key::Return);
    EXPECT_EQ(menu.focus(), "nothing");
    // The first Right only shows the ring on confirm and the second moves to cancel. The third
    // finds nothing further right, and Tab wraps round inside the dialog.
    EXPECT_EQ(menu.walk({Key::RightArrow, Key::RightArrow, Key::RightArrow, Key::Tab}),
              (Names{"confirm", "cancel", "cancel", "confirm"}));
}

TEST(FocusNavigation, APointerHidesTheRingAndTheNextKeyShowsItWhereThePointerWas) {
    Menu menu;
    menu.tap({Key::Tab, Key::Tab});
    // A click moves the focus to the control it hits but leaves the ring hidden.
    menu.click_at(menu.c);
    EXPECT_EQ(menu.clicks, (Names{"c"}));
    EXPECT_EQ(menu.focus(), "c");
    EXPECT_FALSE(menu.navigator.focus_visible());

    menu.tap(Key::LeftArrow);
    EXPECT_EQ(menu.focus(), "c") << "the first key only shows the ring";
    EXPECT_TRUE(menu.navigator.focus_visible());
    menu.tap(Key::LeftArrow);
    EXPECT_EQ(menu.focus(), "b");

    // A press on nothing hides the ring and keeps the focus.
    menu.scene.canvas.pointer_down({1200, 50}, 0);
    menu.scene.canvas.pointer_up({1200, 50}, 0);
    EXPECT_FALSE(menu.navigator.focus_visible());
    // The focus is still on b but its ring is hidden, so this Return brings the ring back and only
    // the next one clicks.
    menu.tap(Key::Return);
    EXPECT_EQ(menu.clicks, (Names{"c"})) << "a key unseen by the person does not click";
    menu.tap(Key::Return);
    EXPECT_EQ(menu.clicks, (Names{"c", "b"}));
}

TEST(FocusNavigation, EscapeAndBackFireTheTopmostActiveBackAction) {
    Menu menu;
    Names backs;
    // Sits on the canvas root, below the panels, so it gets its turn only when no active panel on
    // top has a back action.
    auto& screen_back = menu.scene.root.add_component<BackAction>();
    screen_back.on_back.push_back([&backs] { backs.push_back("screen"); });
    auto& panel = menu.scene.widget("quit panel", {400, 200}, {400, 300});
    auto& cancel = panel.add_component<BackAction>();
    cancel.on_back.push_back([&backs, &panel] {
        backs.push_back("cancel");
        panel.set_active(false);
    });
    auto& closed = menu.scene.widget("closed panel", {0, 0}, {10, 10});
    closed.add_component<BackAction>().on_back.push_back([&backs] { backs.push_back("closed"); });
    closed.set_active(false);

    // Escape reaches the quit panel, which closes itself, so the Back and Escape after it fall
    // through to the screen. The closed panel was added last and would be on top, but it is
    // inactive and is not asked.
    menu.tap({Key::Escape, Key::Back, Key::Escape});
    EXPECT_EQ(backs, (Names{"cancel", "screen", "screen"}));

    panel.set_active(true);
    cancel.set_enabled(false);
    menu.tap(Key::Back);
    EXPECT_EQ(backs.back(), "screen") << "a disabled back action is passed over";

    menu.input->press(Key::Escape);
    menu.tap(Key::Back);
    // Three from the first taps, one with cancel disabled and one from this shared frame.
    EXPECT_EQ(backs.size(), 5u) << "both in one frame are one back";
    EXPECT_EQ(menu.focus(), "nothing") << "back moves no focus";
}

TEST(FocusNavigation, ACanvasThatDoesNotAskIsLeftAlone) {
    Menu menu;
    Names backs;
    menu.scene.root.add_component<BackAction>().on_back.push_back(
        [&backs] { backs.push_back("back"); });
    menu.scene.canvas.keyboard_navigation = false;
    menu.tap({Key::Tab, Key::RightArrow, Key::Space, Key::Return, Key::Escape});
    EXPECT_EQ(menu.focus(), "nothing");
    EXPECT_TRUE(menu.clicks.empty());
    EXPECT_TRUE(backs.empty());

    // A pointer on it takes no focus either, so a held control never gets a ring.
    menu.click_at(menu.a);
    // Switched on only after the click, so a focus taken while the canvas was not navigable would
    // show up now.
    menu.scene.canvas.keyboard_navigation = true;
    EXPECT_EQ(menu.focus(), "nothing");
}

TEST(FocusNavigation, OnlyTheTopmostNavigableCanvasIsNavigated) {
    Menu menu;
    // A dialog canvas on top: it takes the keys.
    auto& top_root = menu.scene.world.create_object("Dialog canvas");
    top_root.add_component<engine::RectTransform>();
    auto& top = top_root.add_component<engine::Canvas>();
    top.set_screen_size({1280, 720});
    top.sort_order = 1;
    top.keyboard_navigation = true;
    auto& ok = menu.scene.world.create_object("ok", &top_root);
    auto& rect = ok.add_component<engine::RectTransform>();
    rect.set_anchors({0, 0}, {0, 0});
    rect.pivot = {0, 0};
    rect.anchored_position = {100, 500};
    rect.size_delta = {150, 80};
    ok.add_component<Button>();

    // With one control on the dialog canvas, the second Tab wraps back to it and Right has nowhere
    // to go.
    menu.tap({Key::Tab, Key::Tab, Key::RightArrow});
    EXPECT_EQ(menu.focus(), "ok");

    // One on top that does not ask lets the keys through to the menu.
    top.keyboard_navigation = false;
    // The focus on the dialog no longer counts, so the first Tab starts again at a and the second
    // moves to b.
    menu.tap({Key::Tab, Key::Tab});
    EXPECT_EQ(menu.focus(), "b");
}

TEST(FocusNavigation, TheNewKeysHaveNames) {
    EXPECT_EQ(engine::key_from_name("Tab"), Key::Tab);
    EXPECT_EQ(engine::key_from_name("Back"), Key::Back);
    EXPECT_STREQ(engine::key_name(Key::Back), "Back");
    EXPECT_FALSE(engine::key_from_name("tab")) << "names are exact";
}

TEST(FocusNavigation, AScenarioPressesKeysOnTheHeadlessGame) {
    platform::HeadlessPlatform headless;
    auto& world = headless.world();
    int clicks = 0;
    world.register_scene("Menu", [&clicks](engine::World& w) {
        auto& root = w.create_object("Canvas");
        root.add_component<engine::RectTransform>();
        // This canvas belongs to the scene and not to Menu, so it has to ask for keyboard
        // navigation itself.
        root.add_component<engine::Canvas>().keyboard_navigation = true;
        for (float x : {100.0f, 400.0f}) {
            auto& object = w.create_object(x < 200 ? "first" : "second", &root);
            auto& rect = object.add_component<engine::RectTransform>();
            // Both anchors at the bottom-left corner, so the position is measured from there and
            // the two buttons stand in one row, 300 apart.
            rect.set_anchors({0, 0}, {0, 0});
            rect.anchored_position = {x, 300};
            object.add_component<Button>().on_click.push_back([&clicks] { ++clicks; });
        }
    });
    std::ostringstream out;
    std::ostringstream err;
    platform::ScenarioRunner runner(headless, out, err);
    // Stepping one frame between press and release does what Menu::tap does. The first Tab shows
    // the ring on the first button, the second moves on, and Return clicks once. A result of 0
    // means the script ran through; otherwise err says why.
    ASSERT_EQ(runner.run_text("scene Menu\n"
                              "press Tab\nframes 1\nrelease Tab\n"
                              "press Tab\nframes 1\nrelease Tab\n"
                              "press Return\nframes 1\nrelease Return\n",
                              "menu.scenario"),
              0)
        << err.str();
    // The test installs no navigator itself, so finding one shows that the headless platform
    // provides it.
    auto* navigator = world.service<FocusNavigator>();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(navigator->focused(), nullptr);
    EXPECT_EQ(navigator->focused()->game_object().name(), "second");
    EXPECT_EQ(clicks, 1);
}

} // namespace
