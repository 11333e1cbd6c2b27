/*
 * Feeds hand-built SDL controller and keyboard events through the router into an engine world, and
 * checks which engine keys come out and how a menu reacts. An event reaches the input object at
 * once, so the key tests read it without running a frame. The menu test also steps the world,
 * because its back action runs as part of a frame.
 */
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/BackAction.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/RectTransform.hpp"
#include "platform/desktop/InputRouter.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using engine::Key;
using platform::InputRouter;

// A world that reads keys and navigates menus, fed through the router as the
// desktop feeds it.
struct Desk {
    engine::World world;
    // One object serves both as the world's input service and as a system it steps. It stands
    // before the router, whose initialiser dereferences it.
    std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
    InputRouter router{*input};

    Desk() {
        world.set_service<engine::Input>(input);
        world.add_system(input);
        engine::FocusNavigator::install(world);
    }

    void send(const SDL_Event& event) { router.handle(event, world, {1280, 720}, {1280, 720}); }
    void pad(Uint8 button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.button = button;
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        send(event);
    }
    void keyboard(SDL_Scancode code, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = code;
        send(event);
    }
};

TEST(MenuKeys, TheGamepadAndTabGiveTheMenuKeysAndKeepTheRunsOwn) {
    struct Case {
        const char* what;
        Uint8 button;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, {Key::UpArrow}},
        {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, {Key::DownArrow}},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Key::LeftArrow}},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {Key::RightArrow}},
        {"A presses and boosts", SDL_CONTROLLER_BUTTON_A, {Key::Space}},
        {"B goes back and honks", SDL_CONTROLLER_BUTTON_B, {Key::Back, Key::H}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh desk for each button, so a key left down by the last case cannot satisfy this
        // one.
        Desk desk;
        desk.pad(c.button, true);
        for (Key key : c.keys) {
            EXPECT_TRUE(desk.input->get_key_down(key)) << engine::key_name(key);
        }
        // No frame runs between press and release, so the release alone has to clear every key the
        // button gave. For B that means both Back and H.
        desk.pad(c.button, false);
        for (Key key : c.keys) {
            EXPECT_FALSE(desk.input->get_key(key)) << engine::key_name(key);
        }
    }

    Desk desk;
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_TAB), Key::Tab);
    desk.keyboard(SDL_SCANCODE_TAB, true);
    EXPECT_TRUE(desk.input->get_key_down(Key::Tab));
    desk.keyboard(SDL_SCANCODE_TAB, false);
    // Again no frame has passed: the release shows up as soon as the event is handled.
    EXPECT_TRUE(desk.input->get_key_up(Key::Tab));
}

TEST(MenuKeys, BOnAGamepadTakesAMenuBack) {
    Desk desk;
    auto& root = desk.world.create_object("Canvas");
    root.add_component<engine::RectTransform>();
    root.add_component<engine::Canvas>().keyboard_navigation = true;
    int backs = 0;
    root.add_component<engine::BackAction>().on_back.push_back([&backs] { ++backs; });

    desk.pad(SDL_CONTROLLER_BUTTON_B, true);
    desk.world.step(1.0 / 60.0);
    // The second frame runs with B still down. An action that followed the held state would count
    // 2 here.
    desk.world.step(1.0 / 60.0);
    EXPECT_EQ(backs, 1) << "once per press, however long it is held";
    // B goes up first, so the press that follows is the only new one and takes the count from 1 to
    // 2.
    desk.pad(SDL_CONTROLLER_BUTTON_B, false);
    desk.pad(SDL_CONTROLLER_BUTTON_BACK, true);
    desk.world.step(1.0 / 60.0);
    EXPECT_EQ(backs, 2) << "the Back button is Escape";
}

} // namespace
