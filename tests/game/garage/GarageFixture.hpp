/*
 * Supplies the garage and map tests with a complete small application and the means to look into
 * it. enter() makes the platform, fills the store, registers the scenes, passes through "Start" to
 * preset the session and then loads the screen wanted. Loading a scene calls its builder, which
 * creates the widgets, wires them to the screen component and refreshes the handles that tests
 * use. Sounds, log lines and analytics from before that point are set aside, so a test sees only
 * what it causes itself.
 */
#pragma once

#include "../support/HandWiredScreen.hpp"
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/menus/GarageManager.hpp"
#include "game/menus/MapSelector.hpp"
#include "game/rewards/MyAds_Manager.hpp"
#include "game/scenes/PersistentObjects.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The garage and the map screen built by hand in a fresh headless platform,
// with plain widgets wired by the names a screen file uses and the prices and
// tips set as a screen file sets them. The store starts as a first run left
// it. "Start" holds only the persistent objects, so a test can preset the
// session before entering a screen; the scenes the screens lead to are empty.
class GarageFixture : public ScreenFixture {
protected:
    using Before = std::function<void(platform::HeadlessPlatform&)>;
    using Preset = std::function<void(game::OverAllGameManager&)>;

    // Indexed by car, with 0 for the first, which a new player already owns. The list is handed to
    // the screen when its scene is built, so a test that wants other prices has to set them before
    // enter().
    std::vector<int> prices = {0, 1500, 4000, 8000};
    std::vector<std::string> tips = {"Brake early.", "Night pays more.", "Honk to pass.",
                                     "Snow is slippery."};

    // A fresh application entering `scene` after `before` has filled the
    // store and `preset` the session.
    void enter(const std::string& scene, const Before& before = {}, const Preset& preset = {}) {
        platform.reset(); // its singletons must be gone before the next world
        platform = std::make_unique<platform::HeadlessPlatform>();
        // Seeding comes before the test's own values, so that a test can overwrite what a first
        // run stores. The other way round the seed could replace them.
        game::ProgressKeys::seed_first_run(platform->store());
        if (before) {
            before(*platform);
        }
        auto& w = platform->world();
        // The builders run on each load, not just once. Loading "Garage" again in the same
        // application gives new objects, and the handles below then point to those.
        w.register_scene("Garage", [this](engine::World& world) { build_garage(world); });
        w.register_scene("MapSelector", [this](engine::World& world) { build_map(world); });
        for (const char* empty : {"Start", "GameModeSelection", "Level_1"}) {
            w.register_scene(empty,
                             [](engine::World& world) { game::add_persistent_objects(world); });
        }
        // The session object comes with the persistent objects of this scene, so preset can only
        // run once it is open. A failed ASSERT returns from enter() alone, not from the test.
        ASSERT_TRUE(w.open_scene("Start"));
        frames(1);
        if (preset) {
            preset(session());
        }
        w.load_scene(scene);
        // A scene asked for is not active until a frame has run. The second frame gives the new
        // screen one of its own before the test looks at it.
        frames(2);
        // What entering the screen caused is put aside: the sounds and the log are cleared, while
        // the analytics list is kept and only its length noted.
        platform->mixer().clear_events();
        events_before = platform->analytics().events().size();
        engine::Log::instance().clear();
    }

    // Lets every panel transition finish.
    void settle() { seconds(1.0); }
    // The analytics events sent since the screen was entered.
    std::vector<std::string> events() {
        // Starts at the length noted by enter(), so the events of the start scene and of opening
        // the screen are skipped. With nothing sent since, the list is empty.
        std::vector<std::string> names;
        const auto all = platform->analytics().events();
        for (std::size_t i = events_before; i < all.size(); ++i) {
            names.push_back(all[i].name);
        }
        return names;
    }
    // Counts warnings only, and part may stand anywhere in the line. The log is shared by the
    // whole process, so a test that expects the same warning twice has to clear it in between.
    static bool logged(std::string_view part) {
        const auto lines = engine::Log::instance().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.level == engine::Log::Level::Warning &&
                   line.text.find(part) != std::string::npos;
        });
    }
    // Whether the component itself has the object up, whatever its parents do.
    static bool up(const engine::Handle<engine::GameObject>& object) {
        // A handle that is unset or whose object is gone counts as not up.
        return object && object->active_self();
    }
    // The ads service initialised and a video loaded, ready to be watched.
    void video_ready() {
        // This does the same as watch_video(), and what it completes depends on what is waiting.
        // Call it first, then let the screen ask for the video, then call watch_video() to have it
        // played and rewarded.
        platform->ads().deliver_all();
        frames(1);
    }
    void watch_video() {
        platform->ads().deliver_all();
        frames(1);
    }

    // These handles are filled in by the builders, so those of a screen hold nothing useful until
    // its scene has been loaded.
    engine::Handle<game::GarageManager> garage;
    engine::Handle<engine::PanelAnimator> garage_panels;
    engine::Handle<engine::GameObject> garage_panel;
    engine::Handle<game::MapSelector> map;
    engine::Handle<engine::PanelAnimator> map_panels;

    // Sets a plain field as a screen file's values do.
    static void set_value(engine::Component& component, const char* name, nlohmann::json value) {
        // An unknown name, a field that cannot be written and a refused value all end in the same
        // failure. The test goes on after it, so one wrong name does not hide the next.
        const auto* info = component.type().find_field(name);
        if (!info || !info->write || !info->write(component, value)) {
            ADD_FAILURE() << component.type().name() << " takes no value " << name;
        }
    }

private:
    // The length of the analytics list when the screen was entered, where events() starts reading.
    std::size_t events_before = 0;

    // Sets the object's own active flag. Without a parent the object stands at the top of the
    // scene.
    static engine::GameObject& object(engine::World& world, std::string name, bool active = true,
                                      engine::GameObject* parent = nullptr) {
        auto& o = world.create_object(std::move(name), parent);
        o.set_active(active);
        return o;
    }

    void build_garage(engine::World& w) {
        game::add_persistent_objects(w);
        auto& screen = w.create_object("GarageManager").add_component<game::GarageManager>();
        garage = engine::handle_of(screen);
        std::vector<engine::GameObject*> cars;
        for (int i = 0; i < 4; ++i) {
            // As the showroom builds them: only the first is shown.
            cars.push_back(&object(w, "Car " + std::to_string(i), i == 0));
        }
        wire(screen, "Cars", cars);
        set_value(screen, "price", prices);

        auto& panel = object(w, "GaragePanel");
        garage_panel = panel.handle();
        auto& notice = object(w, "InsufficientCashPanel", false);
        // The starting states are not those of an owned car: the lock panel is up although the
        // first car is owned. A test that finds it down therefore knows that the screen itself hid
        // it.
        wire(screen, "Select_btn", {&object(w, "Select_btn")});
        wire(screen, "Unlock_btn", {&object(w, "Unlock_btn", false)});
        wire(screen, "Lock_pnl", {&object(w, "Lock_pnl")});
        wire(screen, "Next_btn", {&object(w, "Next_btn")});
        wire(screen, "Previous_btn", {&object(w, "Previous_btn", false)});
        wire(screen, "InsufficientCashPanel", {&notice});
        wire(screen, "priceText", {&widget<engine::Text>(w, "priceText")});
        wire(screen, "Cash_txt", {&widget<engine::Text>(w, "Cash")});
        wire(screen, "Player_Rank_txt", {&widget<engine::Text>(w, "Rank")});
        wire(screen, "Player_XP_FillImage", {&widget<engine::Image>(w, "XP")});
        wire(screen, "Speed_Fill", {&widget<engine::Image>(w, "Speed_Fill")});
        wire(screen, "RF_Fill", {&widget<engine::Image>(w, "RF_Fill")});
        wire(screen, "Brake_Fill", {&widget<engine::Image>(w, "Brake_Fill")});
        wire(screen, "Speed_value", {&widget<engine::Text>(w, "Speed_value")});
        wire(screen, "RF_value", {&widget<engine::Text>(w, "RF_value")});
        wire(screen, "Brake_value", {&widget<engine::Text>(w, "Brake_value")});

        auto& animator_object = widget<engine::PanelAnimator>(w, "Panels");
        auto& animator = *animator_object.get_component<engine::PanelAnimator>();
        // The names are the animator's parameters, and the tests read them back through
        // get_bool(). Their spelling has to stay exactly as it is, "Pannel" included, because they
        // are matched as text.
        animator.bind_panel("GaragePannel", panel);
        animator.bind_panel("InsufficentPannel", notice);
        // Kept as a handle so that tests can ask which panel is switched on without waiting for
        // its transition.
        garage_panels = engine::handle_of(animator);
        wire(screen, "MyGarageAnimator", {&animator_object});
    }

    void build_map(engine::World& w) {
        game::add_persistent_objects(w);
        auto& screen = w.create_object("MapSelector").add_component<game::MapSelector>();
        map = engine::handle_of(screen);
        // Copied in while the scene is built, so a test has to change tips before enter().
        set_value(screen, "tips", tips);

        auto& root = object(w, "RootPanel");
        auto& notice = object(w, "InsufficientCashPanel", false);
        wire(screen, "RootPanel", {&root});
        wire(screen, "InsufficientCashPanel", {&notice});
        wire(screen, "Cash_txt", {&widget<engine::Text>(w, "Cash")});
        wire(screen, "Player_Rank_txt", {&widget<engine::Text>(w, "Rank")});
        wire(screen, "Player_XP_FillImage", {&widget<engine::Image>(w, "XP")});
        // Three maps have a lock of their own, while four have a weather panel below. The locks
        // hang under the root panel and go out of sight with it.
        wire(screen, "Desert_Lock", {&object(w, "Desert_Lock", true, &root)});
        wire(screen, "Forrest_Lock", {&object(w, "Forrest_Lock", true, &root)});
        wire(screen, "Snow_Lock", {&object(w, "Snow_Lock", true, &root)});

        // Night and rain of each map are the lockable weathers, in map order.
        std::vector<engine::GameObject*> weather_panels;
        // One flat list for all maps, two entries each, night before rain. The night lock of map m
        // is at 2m and its rain lock at 2m + 1, so the third map has 4 and 5 and the list ends at
        // 7.
        std::vector<engine::GameObject*> locks;
        for (const char* name :
             {"HW_WeatherPanel", "D_WeatherPanel", "F_WeatherPanel", "S_WeatherPanel"}) {
            // The weather panels start hidden, but the locks inside them are active in their own
            // right. up() looks at that own flag, so a lock can be checked while its panel is
            // closed.
            auto& weathers = object(w, name, false);
            wire(screen, name, {&weathers});
            weather_panels.push_back(&weathers);
            locks.push_back(&object(w, "Night lock", true, &weathers));
            locks.push_back(&object(w, "Rain lock", true, &weathers));
        }
        // Wired after the loop, when all eight locks are in the list.
        wire(screen, "Locks", locks);
        auto& loading = object(w, "LoadingScreen", false);
        wire(screen, "LoadingScreen", {&loading});
        // The tip is a child of the loading screen and so can be seen only while that is up.
        wire(screen, "Tip_txt", {&widget<engine::Text>(w, "Tip_txt", &loading)});

        auto& animator_object = widget<engine::PanelAnimator>(w, "Panels");
        auto& animator = *animator_object.get_component<engine::PanelAnimator>();
        animator.bind_panel("MapPannel", root);
        animator.bind_panel("InSufficentPannel", notice);
        // The indices follow the order of names in the loop above, so changing that order would
        // bind panels to the wrong parameters.
        animator.bind_panel("HighwayWPannel", *weather_panels[0]);
        animator.bind_panel("DesertWPannel", *weather_panels[1]);
        animator.bind_panel("ForestWPannel", *weather_panels[2]);
        animator.bind_panel("SnowWPannel", *weather_panels[3]);
        map_panels = engine::handle_of(animator);
        wire(screen, "MyMapSelectorAnimator", {&animator_object});
    }
};

} // namespace testing_support
