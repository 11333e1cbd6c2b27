/*
 * Presses keys on a simulated input and checks which button KeyShortcuts clicks. The fixture puts
 * an Input into the scene's world as a service, builds buttons that write their name into clicks,
 * and runs one frame of shortcut handling per key press. The single test then follows clicks while
 * the dialog on top is made unusable and hidden.
 */
#include "engine/ui/KeyShortcuts.hpp"

#include "UiFixture.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/KeyShortcut.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Key;

// A screen with a button under a dialog of its own: both answer Escape.
class ShortcutKeys : public ::testing::Test {
protected:
    ui_testing::UiScene scene;
    std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
    std::vector<std::string> clicks;

    ShortcutKeys() { scene.world.set_service<engine::Input>(input); }

    engine::Button& button(const std::string& name, std::vector<Key> keys,
                           engine::GameObject* parent = nullptr) {
        auto& object = scene.widget(name, {100, 100}, {200, 80}, parent);
        object.add_component<engine::Image>();
        auto& control = object.add_component<engine::Button>();
        control.on_click.push_back([this, name] { clicks.push_back(name); });
        object.add_component<engine::KeyShortcut>().keys = std::move(keys);
        return control;
    }

    // The shortcuts run while the key is down; release and end_frame follow so that one press does
    // not carry over into the next.
    void press(Key key) {
        input->press(key);
        engine::KeyShortcuts().begin_frame(scene.world);
        input->release(key);
        input->end_frame(scene.world);
    }
};

TEST_F(ShortcutKeys, AKeyClicksTheTopmostUsableButtonThatTakesItOnce) {
    button("Pause", {Key::Escape, Key::P});
    auto& dialog = scene.widget("Dialog", {0, 0}, {1280, 720});
    auto& resume = button("Resume", {Key::Escape, Key::Return}, &dialog);
    button("Menu", {Key::Tab}, &dialog);

    press(Key::Escape);
    EXPECT_EQ(clicks, std::vector<std::string>{"Resume"}) << "the dialog on top answers";
    press(Key::P);
    EXPECT_EQ(clicks.back(), "Pause") << "a key the dialog does not take reaches below";

    resume.interactable = false;
    press(Key::Escape);
    EXPECT_EQ(clicks.back(), "Pause") << "a button that cannot be pressed lets the key through";
    resume.interactable = true;
    // With the dialog hidden nothing usable takes Return, and Space was never bound, so clicks
    // stays at Resume, Pause, Pause.
    dialog.set_active(false);
    press(Key::Return);
    press(Key::Space);
    EXPECT_EQ(clicks.size(), 3u) << "hidden buttons and keys nobody takes click nothing";
}

} // namespace
