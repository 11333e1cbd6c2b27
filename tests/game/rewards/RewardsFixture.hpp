#pragma once

#include "../support/HandWiredScreen.hpp"
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/menus/MainMenuScript.hpp"
#include "game/rewards/FreeCashManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"
#include "game/rewards/Share.hpp"
#include "game/rewards/SponserUrls.hpp"
#include "game/scenes/PersistentObjects.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh headless platform with the rewards' screens built by hand:
// "FreeCashScene" holds the free-cash screen with plain widgets wired by the
// names a screen file uses, "Sponsors" a sponsored-games tile and a share
// button, "MainMenuScene" a bare main menu to open the free-cash screen from,
// and "Garage" nothing, so the active scene shows where the back button led.
class RewardsFixture : public ScreenFixture {
protected:
    using Before = std::function<void(platform::HeadlessPlatform&)>;

    void SetUp() override {
        engine::Log::instance().set_echo(false);
        engine::Log::instance().clear();
    }
    void TearDown() override {
        platform.reset();
        engine::Log::instance().set_echo(true);
    }

    // Runs on the tile before it starts, as a scene builder would set it up.
    std::function<void(game::SponserUrls&)> tile_setup = [](game::SponserUrls& tile) {
        tile.GameOneURL = "https://games.example.com/one";
        tile.GameTwoURL = "https://games.example.com/two";
        tile.GameOneImage = "sponsor_one";
        tile.GameTwoImage = "sponsor_two";
        tile.TIME = 4;
    };
    std::function<void(game::Share&)> share_setup = [](game::Share& button) {
        button.subject = "Lane Rush";
        button.URL = "Drive with me: https://lanerush.example.com/get";
    };

    // A fresh application on `scene`, after its first frame.
    void open(const std::string& scene, const Before& before = {}) {
        platform.reset(); // its singletons must be gone before the next world
        platform = std::make_unique<platform::HeadlessPlatform>();
        if (before) {
            before(*platform);
        }
        auto& w = platform->world();
        w.register_scene("FreeCashScene", [this](engine::World& world) { build_free_cash(world); });
        w.register_scene("Sponsors", [this](engine::World& world) { build_sponsors(world); });
        w.register_scene("MainMenuScene", [this](engine::World& world) {
            game::add_persistent_objects(world);
            main_menu = engine::handle_of(
                world.create_object("MainMenu").add_component<game::MainMenuScript>());
        });
        w.register_scene("Garage",
                         [](engine::World& world) { game::add_persistent_objects(world); });
        ASSERT_TRUE(w.open_scene(scene));
        frames(1);
    }

    engine::ScriptedDevice& device() { return platform->device(); }

    engine::Handle<game::FreeCashManager> free_cash;
    engine::Handle<engine::PanelAnimator> panels;
    engine::Handle<game::SponserUrls> tile;
    engine::Handle<game::Share> share;
    engine::Handle<game::MainMenuScript> main_menu;

private:
    void build_free_cash(engine::World& w) {
        game::add_persistent_objects(w);
        auto& screen = w.create_object("FreeCash").add_component<game::FreeCashManager>();
        free_cash = engine::handle_of(screen);
        auto& offers = w.create_object("Offers");
        auto& not_available = w.create_object("Video not available");
        not_available.set_active(false);
        wire(screen, "FreeCashPanel", {&offers});
        wire(screen, "AdNot_Panel", {&not_available});
        wire(screen, "btn_fb", {&widget<engine::Button>(w, "Facebook")});
        wire(screen, "btn_yt", {&widget<engine::Button>(w, "YouTube")});
        auto& animator = widget<engine::PanelAnimator>(w, "Panels");
        auto& switcher = *animator.get_component<engine::PanelAnimator>();
        switcher.bind_panel("FreeCoinsPannel", offers);
        switcher.bind_panel("VideoNotAvaliblePannel", not_available);
        panels = engine::handle_of(switcher);
        wire(screen, "MyInAppAnimator", {&animator});
    }

    void build_sponsors(engine::World& w) {
        game::add_persistent_objects(w);
        auto& tile_object = widget<engine::Button>(w, "Sponsored games");
        tile_object.add_component<engine::Image>();
        auto& sponsored = tile_object.add_component<game::SponserUrls>();
        tile_setup(sponsored);
        tile = engine::handle_of(sponsored);
        auto& sharing = widget<engine::Button>(w, "Share").add_component<game::Share>();
        share_setup(sharing);
        share = engine::handle_of(sharing);
    }
};

} // namespace testing_support
