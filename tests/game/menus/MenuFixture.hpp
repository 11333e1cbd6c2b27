/*
 * Builds the menu screens in code and opens any registered scene in a new headless platform for
 * the tests. A test calls open, which replaces the platform, runs the test's hook, registers the
 * scene builders, opens the scene and runs one frame. The builders create the screen component and
 * its widgets, wire them by field name and leave handles in the fixture, through which tests reach
 * the screen. Since a builder runs at each load of its scene, the handles follow reloads and point
 * at the screen built last.
 */
#pragma once

#include "../support/HandWiredScreen.hpp"
#include "engine/animation/AnimationController.hpp"
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/menus/GameMode_Select.hpp"
#include "game/menus/MainMenuScript.hpp"
#include "game/menus/MissionSelectorScript.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/scenes/PersistentObjects.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The three menu screens built by hand in a fresh headless platform: each
// screen's component with plain widgets wired to it by the names a screen
// file uses. The scenes the menus lead to ("Garage", "MapSelector", ...) are
// empty, so the active scene shows where a button led.
class MenuFixture : public ScreenFixture {
protected:
    using Before = std::function<void(platform::HeadlessPlatform&)>;

    // How many mission buttons the mission screen wires.
    int mission_buttons = game::MissionSelectorScript::mission_count;

    // A fresh application on `scene`, after its first frame.
    void open(const std::string& scene, const Before& before = {}) {
        platform.reset(); // its singletons must be gone before the next world
        platform = std::make_unique<platform::HeadlessPlatform>();
        // Runs before any scene is registered or opened, so what it stores is already there when
        // the screen's components start.
        if (before) {
            before(*platform);
        }
        auto& w = platform->world();
        // The builder is kept and runs again when a later load_scene names this scene, which is
        // why it captures the fixture and sets the handle each time.
        w.register_scene("MainMenuScene", [this](engine::World& world) { build_main_menu(world); });
        w.register_scene("GameModeSelection",
                         [this](engine::World& world) { build_mode_selection(world); });
        w.register_scene("Mission Selector",
                         [this](engine::World& world) { build_mission_selector(world); });
        // Even the empty scenes get the persistent objects, so a test may start straight in one of
        // them, such as "Level_1".
        for (const char* empty : {"Garage", "MapSelector", "Level_1"}) {
            w.register_scene(empty,
                             [](engine::World& world) { game::add_persistent_objects(world); });
        }
        // A failed assertion leaves open but not the test that called it, so the checks there
        // still run.
        ASSERT_TRUE(w.open_scene(scene));
        // Gives the components their first frame, so the caller sees the screen after its start-up
        // work.
        frames(1);
    }

    game::AudioManager& audio() { return *game::AudioManager::instance; }

    // A registered field read by name, for the private ones.
    template <class T> static T field(const engine::Component& component, const char* name) {
        // The name is the registered one, and T has to match the field's type. An unknown name is
        // reported as a test failure and yields a default value, because ASSERT cannot be used in
        // a function that returns something.
        const auto* info = component.type().find_field(name);
        EXPECT_NE(info, nullptr) << name;
        return info ? info->read(component).template get<T>() : T{};
    }

    // Each handle is set only by its own builder, so a test may use just the one whose scene it
    // has opened.
    engine::Handle<game::MainMenuScript> main_menu;
    engine::Handle<game::GameMode_Select> modes;
    engine::Handle<game::MissionSelectorScript> missions;
    engine::Handle<engine::PanelAnimator> menu_panels;

private:
    void build_main_menu(engine::World& w) {
        game::add_persistent_objects(w);
        auto& menu = w.create_object("MainMenu").add_component<game::MainMenuScript>();
        main_menu = engine::handle_of(menu);
        wire(menu, "Player_XP_FillImage", {&widget<engine::Image>(w, "XP bar")});
        wire(menu, "Player_Rank_txt", {&widget<engine::Text>(w, "Rank")});
        wire(menu, "Cash_txt", {&widget<engine::Text>(w, "Cash")});
        wire(menu, "btn_Tilt", {&widget<engine::Button>(w, "Tilt")});
        wire(menu, "btn_paddle", {&widget<engine::Button>(w, "Paddle")});
        wire(menu, "MusicFillImage", {&widget<engine::Image>(w, "Music bar")});
        wire(menu, "FXFillImage", {&widget<engine::Image>(w, "FX bar")});
        // These are the objects that carry the scrollbars: wiring takes objects, while the
        // listeners below need the component.
        auto& music = widget<engine::Scrollbar>(w, "Music");
        auto& effects = widget<engine::Scrollbar>(w, "FX");
        wire(menu, "Music_SB", {&music});
        wire(menu, "FX_SB", {&effects});
        // Stands in for the listener a screen file would attach. The captured menu and the bar are
        // made by the same builder for the same scene, and a new load makes a new pair.
        music.get_component<engine::Scrollbar>()->on_value_changed.push_back(
            [&menu](float value) { menu.AdjustMusic(value); });
        effects.get_component<engine::Scrollbar>()->on_value_changed.push_back(
            [&menu](float value) { menu.AdjustFX(value); });

        auto& main_panel = w.create_object("Main panel");
        auto& quit_panel = w.create_object("Quit panel");
        auto& settings_panel = w.create_object("Settings panel");
        // Only the main panel starts active, so a test can see the others being opened.
        quit_panel.set_active(false);
        settings_panel.set_active(false);
        wire(menu, "QuitPanel", {&quit_panel});
        wire(menu, "SettingPannel", {&settings_panel});
        auto& animator = widget<engine::PanelAnimator>(w, "Panels");
        auto& panels = *animator.get_component<engine::PanelAnimator>();
        // Ties each animator parameter to the object it shows. The strings must match those the
        // menu sets and the tests read, letter for letter.
        panels.bind_panel("MainMenuPannel", main_panel);
        panels.bind_panel("ExitPannel", quit_panel);
        panels.bind_panel("SettingPannel", settings_panel);
        menu_panels = engine::handle_of(panels);
        wire(menu, "MyMainMenuAnimator", {&animator});
    }

    void build_mode_selection(engine::World& w) {
        game::add_persistent_objects(w);
        auto& screen = w.create_object("Modes").add_component<game::GameMode_Select>();
        modes = engine::handle_of(screen);
        // The order of this list becomes the order of btn_GameModes, so the names below must not
        // be rearranged freely.
        std::vector<engine::GameObject*> buttons;
        for (const char* name : {"One way", "Two way", "Time attack", "Free ride", "Story"}) {
            auto& button = widget<engine::Button>(w, name);
            button.add_component<engine::AnimationController>().add_state("Pulse", 1.0f, true);
            buttons.push_back(&button);
        }
        wire(screen, "btn_GameModes", buttons);
        auto& play = widget<engine::Button>(w, "Play");
        // Starts locked, so a Play button that can be pressed later was unlocked by the screen.
        play.get_component<engine::Button>()->interactable = false;
        wire(screen, "btn_Play", {&play});
        wire(screen, "txt_HighScore", {&widget<engine::Text>(w, "High score")});
        wire(screen, "bestScoreText", {&widget<engine::Text>(w, "Best score caption")});
        wire(screen, "Cash_txt", {&widget<engine::Text>(w, "Cash")});
        wire(screen, "Player_XP_FillImage", {&widget<engine::Image>(w, "XP bar")});
        wire(screen, "Player_Rank_txt", {&widget<engine::Text>(w, "Rank")});
    }

    void build_mission_selector(engine::World& w) {
        game::add_persistent_objects(w);
        auto& screen = w.create_object("Missions").add_component<game::MissionSelectorScript>();
        missions = engine::handle_of(screen);
        std::vector<engine::GameObject*> buttons;
        // Reads mission_buttons while building, so a test that wants fewer must set it before
        // opening the scene. Names count from 1 while list positions count from 0: "Mission 7" is
        // Levels[6].
        for (int i = 1; i <= mission_buttons; ++i) {
            auto& button = widget<engine::Button>(w, "Mission " + std::to_string(i));
            // Button, highlight and face all start switched off, so whatever a test finds switched
            // on is the work of the screen.
            button.get_component<engine::Button>()->interactable = false;
            auto& highlight = button.add_component<engine::AnimationController>();
            highlight.add_state("Highlight", 1.0f, true);
            highlight.set_enabled(false);
            // Must stay the first child of the button, because the mission tests take the front
            // child to read its touch target.
            auto& face = w.create_object("Face", &button);
            face.add_component<engine::Image>().touch_target = false;
            buttons.push_back(&button);
        }
        wire(screen, "Levels", buttons);
        wire(screen, "InstructionText", {&widget<engine::Text>(w, "Instruction")});
        auto& play = widget<engine::Button>(w, "Play");
        play.get_component<engine::Button>()->interactable = false;
        wire(screen, "PlayButton", {&play});
    }
};

} // namespace testing_support
