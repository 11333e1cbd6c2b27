// The menu screens built from their files, as a player meets them: the
// header follows the stored cash, the loading screen cannot be left, and the
// volumes reach the disk when their panel closes.
#include "engine/ui/ScreenLoader.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/menus/GameMode_Select.hpp"
#include "game/menus/MainMenuScript.hpp"
#include "game/menus/MapSelector.hpp"
#include "game/menus/MenuHeader.hpp"
#include "game/menus/MissionSelectorScript.hpp"
#include "game/rewards/MyAds_Manager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each call of open replaces the whole platform, and the store with it, so a test that loops over
// scenes or keys starts every pass from the same stored values.
class MenuScreensTruth : public ::testing::Test {
protected:
    void open(const std::string& scene) {
        // The old platform is destroyed before the next is built. Assigning the new one straight
        // away would leave two worlds alive at once, while the tests reach singletons such as
        // OA_GM and Instance that are shared by the process.
        platform.reset();
        game::LaunchOptions::pending().clear();
        platform = std::make_unique<platform::HeadlessPlatform>();
        game::register_scenes(platform->world());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(platform->world().open_scene(scene));
        frames(1);
        platform->ads().deliver_all(); // initialised, first video loaded
        frames(1);
    }
    void frames(long long n) { platform->run_frames(n); }
    // Holds the key for one frame and gives the release a frame of its own, so two calls in a row
    // count as two separate presses. One call therefore moves the world on by two frames.
    void press(engine::Key key) {
        platform->input().press(key);
        frames(1);
        platform->input().release(key);
        frames(1);
    }
    template <class T> T& only() {
        auto found = platform->world().find_components_by_type(T::static_type().name());
        EXPECT_EQ(found.size(), 1u) << T::static_type().name();
        return *static_cast<T*>(found.front());
    }
    engine::MemoryStore& store() { return platform->store(); }
    game::OverAllGameManager& session() { return *game::OverAllGameManager::OA_GM; }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

TEST_F(MenuScreensTruth, EveryHeaderShowsTheCashOfAVideoWatchedOnItsScreen) {
    for (const char* scene : {"MainMenuScene", "GameModeSelection", "Garage", "MapSelector",
                              "Mission Selector", "FreeCashScene"}) {
        SCOPED_TRACE(scene);
        open(scene);
        auto& header = only<game::MenuHeader>();
        // A fresh store gives 200 on every pass, although the pass before ended with 700 in its
        // own store.
        ASSERT_EQ(header.Cash_txt->text, "200");
        auto& ads = *game::MyAds_Manager::Instance;
        // The same origin is set on every screen, so the reward is the same everywhere: 200 + 500
        // = 700. Only the header under test differs.
        ads.AdFromScene = "MainMenu";
        ads.ShowRewardBasedVideo();
        platform->ads().deliver_all();
        frames(1);
        ASSERT_EQ(store().get_int("Cash"), 700);
        EXPECT_EQ(header.Cash_txt->text, "700");
        // Written straight to the store with no call to the header, so the new text can only come
        // from the header reading the store again within a frame.
        store().set_int("Rank", 3);
        frames(1);
        EXPECT_EQ(header.Player_Rank_txt->text, "3");
    }
}

TEST_F(MenuScreensTruth, EscapeBAndBackDoNothingOnTheLoadingScreen) {
    for (const engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
        SCOPED_TRACE(engine::key_name(key));
        open("MapSelector");
        store().set_int("Map_Snow", 1);
        auto& maps = only<game::MapSelector>();
        maps.load_Snow();
        maps.load_Night();
        frames(1);
        ASSERT_TRUE(maps.LoadingScreen->active_in_hierarchy());
        // Checked before any key is sent, to give the later comparisons a known start.
        ASSERT_FLOAT_EQ(session().ScoreMultiplier, 2.8f);
        press(key);
        press(key);
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, 2.8f) << "the weather was not stepped back";
        EXPECT_TRUE(maps.LoadingScreen->active_in_hierarchy());
        EXPECT_EQ(platform->world().active_scene(), "MapSelector");
        // Long enough for the loading to finish. The multiplier is then read once more, since it
        // has to survive the change of scene.
        platform->run_frames(150);
        EXPECT_EQ(platform->world().active_scene(), "Level_1");
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, 2.8f);
    }
}

TEST_F(MenuScreensTruth, TheVolumesAreOnDiskOnceTheSettingsClose) {
    for (const engine::Key close : {engine::Key::Return, engine::Key::Escape}) {
        SCOPED_TRACE(engine::key_name(close));
        open("MainMenuScene");
        auto& menu = only<game::MainMenuScript>();
        menu.Toggle_Settings();
        frames(1);
        menu.Music_SB->set_value(0.3f);
        // Counted after the slider has moved, so the one extra flush expected below belongs to the
        // closing and not to the drag.
        const int flushes = store().flush_count();
        // Return is only a label for this pass: no key is sent, and the panel is closed by a
        // second toggle. Escape goes through the real input path.
        if (close == engine::Key::Return) {
            menu.Toggle_Settings(); // DONE
        } else {
            press(close);
        }
        frames(1);
        EXPECT_FALSE(menu.SettingPannel->active_self());
        EXPECT_EQ(store().flush_count(), flushes + 1);
        EXPECT_FLOAT_EQ(store().get_float("music"), 0.3f);
    }
}

TEST_F(MenuScreensTruth, ThePickedModeAndTheWonMissionsAreMarked) {
    open("GameModeSelection");
    auto& modes = only<game::GameMode_Select>();
    // Collects the name of every marked button, so comparing with a list of one also proves that
    // the earlier mark was taken away.
    const auto marked = [&] {
        std::vector<std::string> found;
        for (const auto& button : modes.btn_GameModes) {
            if (button->game_object().find_child("Picked")->active_self()) {
                found.push_back(button->game_object().name());
            }
        }
        return found;
    };
    EXPECT_TRUE(marked().empty()) << "nothing is picked on entry";
    modes.load_TwoWay_Mode();
    // No frame runs between the call and this check: the mark has to move within the call itself.
    EXPECT_EQ(marked(), std::vector<std::string>{"TwoWay"});
    modes.load_Story_Mode();
    EXPECT_EQ(marked(), std::vector<std::string>{"Story"});

    store().set_int("LevelsUnlocked", 4);
    // Loads within the running platform, because open would build a new one and lose the value
    // just stored. The frames let the new scene take over before it is searched.
    platform->world().load_scene("Mission Selector");
    frames(2);
    auto& missions = only<game::MissionSelectorScript>();
    for (std::size_t i = 0; i < missions.Levels.size(); ++i) {
        // With 4 levels unlocked, missions 1 to 3 count as won: index 2 is marked, while index 3,
        // the newest unlocked, is not.
        EXPECT_EQ(missions.Levels[i]->game_object().find_child("Done")->active_self(), i < 3)
            << "mission " << i + 1;
    }
}

} // namespace
