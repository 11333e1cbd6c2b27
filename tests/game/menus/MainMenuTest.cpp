/*
 * Checks the main menu from the stored progress it reads to the scenes, pages and videos it leads
 * to. open() starts a new platform and lets a test fill the store before the scene loads; the menu
 * then adds missing keys, works out the experience fraction and sets its labels and bars. Tests
 * call the button handlers directly or by name and read the effect from the store, the session,
 * the panel flags, the event list and the click count. Loading the scene again with load_scene()
 * keeps store and session, while another open() starts both afresh.
 */
#include "MenuFixture.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/menus/MainMenuScript.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/menus/SettingsScript.hpp"
#include "game/rewards/MyAds_Manager.hpp"

#include <algorithm>
#include <cmath>

using game::ControlType;
using testing_support::MenuFixture;

class MainMenu : public MenuFixture {
protected:
    game::MainMenuScript& menu() { return *main_menu; }
    std::string text(const engine::Handle<engine::Text>& label) { return label->text; }
    // Reads the flag that shows or hides a panel, not the panel object itself.
    bool panel(const char* parameter) { return menu_panels->get_bool(parameter); }
    // The log is shared by the whole process and keeps older lines, so a test calls clear() before
    // the step it wants to find a message from.
    static bool logged(std::string_view part) {
        const auto lines = engine::Log::instance().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.text.find(part) != std::string::npos;
        });
    }
};

TEST_F(MainMenu, TheFirstStartSeedsEveryKeyOnceAndShowsTheStartingHeader) {
    open("MainMenuScene");
    // Walks the game's own key list, so a key added there is covered without a change here.
    for (const auto& key : game::ProgressKeys::all()) {
        EXPECT_TRUE(store().has_key(key.name)) << key.name;
    }
    EXPECT_EQ(store().get_int("LevelsUnlocked"), 1);
    EXPECT_EQ(store().get_int("Cash"), 200);
    EXPECT_EQ(store().flush_count(), 1);
    EXPECT_EQ(text(menu().Player_Rank_txt), "1");
    EXPECT_EQ(text(menu().Cash_txt), "200");
    EXPECT_FLOAT_EQ(session().xp_fill_value, 0.0f);
    EXPECT_FLOAT_EQ(menu().Player_XP_FillImage->fill_amount(), 0.0f);
    EXPECT_FLOAT_EQ(menu().Music_SB->value(), 0.5f);
    EXPECT_FLOAT_EQ(menu().FXFillImage->fill_amount(), 0.5f);
    EXPECT_TRUE(panel("MainMenuPannel"));
    EXPECT_FALSE(panel("ExitPannel"));
    EXPECT_FALSE(panel("SettingPannel"));

    // 75 is not the starting 200, so seeding a second time would show in the header.
    store().set_int("Cash", 75);
    world().load_scene("MainMenuScene");
    frames(2);
    EXPECT_EQ(store().flush_count(), 1) << "\"Rank\" marks the seeding done";
    EXPECT_EQ(text(menu().Cash_txt), "75");
}

TEST_F(MainMenu, AnExistingStoreKeepsItsProgressAndShowsItsExperienceFraction) {
    struct Case {
        const char* what;
        int next_rank_points;
        float fill;
    };
    // Each case has 150 points: 150 / 600 = 0.25, and 150 / 700 is about 0.214. A count of 0 would
    // divide by zero and -40 would give a negative fraction, so both are replaced by the rank's
    // 700 before the division.
    for (const Case c : {Case{"a quarter of the way", 600, 0.25f},
                         Case{"no points to the next rank: the rank's own 700", 0, 150.0f / 700.0f},
                         Case{"a negative count: the rank's own 700", -40, 150.0f / 700.0f}}) {
        open("MainMenuScene", [&](platform::HeadlessPlatform& p) {
            p.store().set_int("Rank", 5);
            p.store().set_int("XP", 150);
            p.store().set_int("NextRankPoints", c.next_rank_points);
            p.store().set_int("Cash", 999);
            p.store().set_float("music", 0.7f);
            p.store().set_float("sound", 0.2f);
        });
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store().get_int("LevelsUnlocked"), 1) << "a missing count comes back as 1";
        EXPECT_EQ(store().flush_count(), 1) << "the keys it lacked are on disk at once";
        EXPECT_EQ(store().get_int("XP"), 150);
        EXPECT_EQ(store().get_int("Car1"), 1) << "a missing key gets its first-run value";
        EXPECT_EQ(store().get_int("NextRankPoints"), c.next_rank_points > 0 ? 600 : 700)
            << "a count below the first rank's is the rank's own";
        EXPECT_EQ(text(menu().Player_Rank_txt), "5");
        EXPECT_EQ(text(menu().Cash_txt), "999");
        EXPECT_TRUE(std::isfinite(session().xp_fill_value));
        EXPECT_FLOAT_EQ(session().xp_fill_value, c.fill);
        EXPECT_FLOAT_EQ(menu().Player_XP_FillImage->fill_amount(), c.fill);
        EXPECT_FLOAT_EQ(menu().Music_SB->value(), 0.7f);
        EXPECT_FLOAT_EQ(menu().MusicFillImage->fill_amount(), 0.7f);
        EXPECT_FLOAT_EQ(menu().FX_SB->value(), 0.2f);
        EXPECT_FLOAT_EQ(menu().FXFillImage->fill_amount(), 0.2f);
        EXPECT_FLOAT_EQ(audio().musicAudioSource->volume(), 0.7f);
    }
}

TEST_F(MainMenu, OpeningTheSettingsSendsMoreGamesAndClosingSendsNothing) {
    open("MainMenuScene");
    menu().Toggle_Settings();
    seconds(0.5);
    EXPECT_TRUE(field<bool>(menu(), "SettingsFlag"));
    EXPECT_TRUE(menu().SettingPannel->active_in_hierarchy());
    EXPECT_TRUE(panel("SettingPannel"));
    EXPECT_FALSE(panel("MainMenuPannel"));
    EXPECT_EQ(events(), std::vector<std::string>{"MoreGames"});

    menu().Toggle_Settings();
    seconds(0.5);
    EXPECT_FALSE(field<bool>(menu(), "SettingsFlag"));
    EXPECT_FALSE(menu().SettingPannel->active_in_hierarchy());
    EXPECT_TRUE(panel("MainMenuPannel"));
    // The event list grows from open() on, so one entry after both calls means that closing added
    // none.
    EXPECT_EQ(events(), std::vector<std::string>{"MoreGames"});
    EXPECT_EQ(clicks(), 2);
}

TEST_F(MainMenu, TheQuitPanelSendsQuitOnlyWhenShownAndConfirmingQuits) {
    open("MainMenuScene");
    ASSERT_TRUE(menu().call("Toggle_Quit", true));
    seconds(0.5);
    EXPECT_TRUE(menu().QuitPanel->active_in_hierarchy());
    EXPECT_TRUE(panel("ExitPannel"));
    EXPECT_FALSE(panel("MainMenuPannel"));
    ASSERT_TRUE(menu().call("Toggle_Quit", false));
    seconds(0.5);
    EXPECT_FALSE(menu().QuitPanel->active_in_hierarchy());
    EXPECT_TRUE(panel("MainMenuPannel"));
    EXPECT_EQ(events(), std::vector<std::string>{"Quit"});
    EXPECT_EQ(clicks(), 2);

    // Checked first, to show that opening and closing the panel asks for no quit.
    EXPECT_FALSE(platform->device().quit_requested());
    menu().load_Quit();
    EXPECT_TRUE(platform->device().quit_requested());
    EXPECT_EQ(clicks(), 2) << "quitting plays no click";
}

TEST_F(MainMenu, WhereTheGameCannotQuitNeitherTheBackKeyNorACallOpensTheQuitPanel) {
    open("MainMenuScene", [](platform::HeadlessPlatform& p) { p.device().set_can_quit(false); });
    // The call itself succeeds: the method runs and declines, with no panel and no event.
    ASSERT_TRUE(menu().call("Toggle_Quit", true));
    seconds(0.5);
    EXPECT_FALSE(menu().QuitPanel->active_in_hierarchy());
    EXPECT_TRUE(panel("MainMenuPannel"));
    EXPECT_EQ(events(), std::vector<std::string>{});
}

TEST(MenuRow, AnItemHiddenFromARowLeavesTheOthersCentred) {
    engine::World world;
    auto& row = world.create_object("Links");
    auto item = [&](const char* name, float x, float width) -> engine::GameObject& {
        auto& object = world.create_object(name, &row);
        auto& rect = object.add_component<engine::RectTransform>();
        rect.anchored_position = {x, 0};
        rect.size_delta = {width, 58};
        return object;
    };
    // As a row lays them out: 100, 160 and 60 wide, 20 apart, centred on 0.
    auto& first = item("Rate", -110, 100);
    auto& second = item("Share", 30, 160);
    auto& quit = item("Quit", 150, 60);
    game::menu::hide_from_row(quit);
    EXPECT_FALSE(quit.active_self());
    const auto* a = first.get_component<engine::RectTransform>();
    const auto* b = second.get_component<engine::RectTransform>();
    // The left edge of the first and the right edge of the second lie equally far from 0. The pair
    // is 270 wide from edge to edge, so it runs from -135 to 135, with centres at -85 and 55.
    EXPECT_FLOAT_EQ(a->anchored_position.x - 50, -(b->anchored_position.x + 80));
    EXPECT_FLOAT_EQ(b->anchored_position.x - a->anchored_position.x, 140) << "the gap stays";
}

TEST_F(MainMenu, VolumesAreStoredAtEveryChangeAndSilenceMusicPausesIt) {
    open("MainMenuScene");
    auto& music = *audio().musicAudioSource;
    ASSERT_TRUE(music.is_playing());

    menu().Music_SB->set_value(0.3f);
    EXPECT_FLOAT_EQ(store().get_float("music"), 0.3f);
    EXPECT_FLOAT_EQ(menu().MusicFillImage->fill_amount(), 0.3f);
    EXPECT_FLOAT_EQ(music.volume(), 0.3f);
    menu().Music_SB->set_value(0.0f);
    EXPECT_FLOAT_EQ(store().get_float("music"), 0.0f);
    // Silence is stored as a real 0. Were the key dropped, the next start would seed its first-run
    // 0.5 again and the music would come back.
    EXPECT_TRUE(store().has_key("music"));
    EXPECT_TRUE(music.is_paused());
    // The source was paused and not stopped, so raising the volume is enough to go on.
    menu().Music_SB->set_value(0.8f);
    EXPECT_FALSE(music.is_paused());
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);

    menu().FX_SB->set_value(0.2f);
    EXPECT_FLOAT_EQ(store().get_float("sound"), 0.2f);
    EXPECT_FLOAT_EQ(menu().FXFillImage->fill_amount(), 0.2f);
    EXPECT_FLOAT_EQ(audio().buttonClick->volume(), 0.2f);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f) << "the effects leave the music alone";
    EXPECT_EQ(clicks(), 0) << "the volume controls play no click";
    EXPECT_EQ(store().flush_count(), 1) << "volumes are left to the store's own flush";
}

TEST_F(MainMenu, AVolumeOutsideTheBarIsClampedWithAMessage) {
    struct Case {
        const char* method;
        float value;
        const char* key;
        float stored;
    };
    // 7 is cut to 1 and -2 to 0. NaN compares false with both bounds, so a plain clamp would let
    // it through to the store; it has to end as 0.
    for (const Case c :
         {Case{"AdjustMusic", 7.0f, "music", 1.0f}, Case{"AdjustFX", -2.0f, "sound", 0.0f},
          Case{"AdjustMusic", std::nanf(""), "music", 0.0f}}) {
        open("MainMenuScene");
        engine::Log::instance().clear();
        ASSERT_TRUE(menu().call(c.method, c.value));
        EXPECT_FLOAT_EQ(store().get_float(c.key), c.stored) << c.method << " " << c.value;
        EXPECT_TRUE(logged("volume")) << c.method << " " << c.value;
    }
}

TEST_F(MainMenu, TheControlChoiceSwapsTheButtonsAndIsForgottenOnRestart) {
    open("MainMenuScene");
    EXPECT_EQ(session().ControlType_obj, ControlType::Tilt);
    menu().changeControlToPaddle();
    EXPECT_EQ(session().ControlType_obj, ControlType::Buttons);
    // The button of the control in use is locked, which shows the choice and leaves just the other
    // to press.
    EXPECT_FALSE(menu().btn_paddle->interactable);
    EXPECT_TRUE(menu().btn_Tilt->interactable);
    menu().changeControlToTilt();
    EXPECT_EQ(session().ControlType_obj, ControlType::Tilt);
    EXPECT_TRUE(menu().btn_paddle->interactable);
    EXPECT_FALSE(menu().btn_Tilt->interactable);
    EXPECT_EQ(clicks(), 2);

    menu().changeControlToPaddle();
    world().load_scene("MainMenuScene");
    frames(2);
    EXPECT_EQ(session().ControlType_obj, ControlType::Buttons) << "kept while the game runs";

    // A copy, because the next open() brings a new platform and store. Putting the old values into
    // it plays a restart of the game.
    auto saved = store().values();
    open("MainMenuScene", [&](platform::HeadlessPlatform& p) { p.store().replace_all(saved); });
    EXPECT_EQ(session().ControlType_obj, ControlType::Tilt) << "the choice is never stored";
}

TEST_F(MainMenu, EnteringFromAPausedRunResumesTime) {
    open("Level_1");
    // A paused run leaves the scale at 0. The menu has to set it back, or scaled time would stand
    // still there.
    world().set_time_scale(0);
    world().load_scene("MainMenuScene");
    frames(2);
    EXPECT_FLOAT_EQ(world().time().time_scale, 1.0f);
}

TEST_F(MainMenu, PagesOpenOnlyWithANetworkAndAlwaysClick) {
    struct Case {
        const char* method;
        // Points to a field of the settings, so the address is read from the platform opened for
        // the case and isn't repeated here.
        std::string engine::Settings::*page;
        std::vector<std::string> events;
    };
    for (const Case& c :
         {Case{"load_RateUs", &engine::Settings::rating_page, {}},
          Case{"load_Privacy", &engine::Settings::privacy_policy, {}},
          Case{"load_MoreGAmes", &engine::Settings::more_games_page, {"MoreGames"}}}) {
        for (const bool online : {true, false}) {
            open("MainMenuScene");
            platform->device().set_reachable(online);
            ASSERT_TRUE(menu().call(c.method));
            const auto expected = online ? std::vector<std::string>{platform->settings().*c.page}
                                         : std::vector<std::string>{};
            EXPECT_EQ(platform->device().opened(), expected) << c.method << " online " << online;
            // Offline no page opens, but the event and the click are the same as online.
            EXPECT_EQ(events(), c.events) << c.method;
            EXPECT_EQ(clicks(), 1) << c.method;
        }
    }
}

TEST_F(MainMenu, TheVideoButtonAsksForAMainMenuVideo) {
    open("MainMenuScene");
    menu().GetfreeCoinsBtn();
    EXPECT_EQ(game::MyAds_Manager::Instance->AdFromScene, "MainMenu");
    EXPECT_EQ(events(), std::vector<std::string>{"FreeCash_RewadedVideo"});
    EXPECT_EQ(clicks(), 1);
}

TEST_F(MainMenu, AVideoAskedForBeforeOneLoadedShowsOnceItHasUnlessTheWaitWasLong) {
    // The expected count is worked out from longest_wait, which the two waits should fall on
    // either side of. If it grew past 9 seconds, both cases would expect a video and giving up
    // would go untested.
    for (const double wait : {1.0, 9.0}) {
        SCOPED_TRACE(wait);
        open("MainMenuScene");
        auto& ads = platform->ads();
        menu().GetfreeCoinsBtn();
        EXPECT_EQ(ads.show_calls(), 0) << "nothing loaded yet";
        EXPECT_TRUE(game::MyAds_Manager::Instance->waiting_for_video());
        seconds(wait);
        // Loads finish one at a time, when the test delivers them. A frame after each lets the
        // manager act on it before the next.
        while (ads.deliver_next()) {
            frames(1);
        }
        frames(1);
        EXPECT_EQ(ads.show_calls(), wait < game::MyAds_Manager::longest_wait ? 1 : 0);
        // The wait ends either way, by showing the video or by giving up, so a later load can't
        // bring up a video nobody expects.
        EXPECT_FALSE(game::MyAds_Manager::Instance->waiting_for_video());
    }
}

TEST_F(MainMenu, TheGiftButtonRemembersTheMenuAndOpensTheFreeCashScreen) {
    open("MainMenuScene");
    // Another screen's name, so the handler has to overwrite it.
    session().PreviousScreenForFreeCash = "Garage";
    engine::Log::instance().clear();
    menu().Toggle_AddCash();
    frames(1);
    EXPECT_EQ(session().PreviousScreenForFreeCash, "MainMenuScene");
    EXPECT_EQ(events(), std::vector<std::string>{"Gift"});
    EXPECT_EQ(world().active_scene(), "MainMenuScene") << "no free-cash screen yet: we stay";
    EXPECT_TRUE(logged("FreeCashScene"));

    // Once the scene is known, the same call that stayed put leads there.
    world().register_scene("FreeCashScene", [](engine::World&) {});
    menu().Toggle_AddCash();
    frames(1);
    EXPECT_EQ(world().active_scene(), "FreeCashScene");
}

TEST_F(MainMenu, PlayLeadsToTheModesAndTheSettingsBackButtonReturnsSilently) {
    open("MainMenuScene");
    menu().load_Go();
    frames(1);
    EXPECT_EQ(world().active_scene(), "GameModeSelection");
    EXPECT_EQ(clicks(), 1);

    // The handler is tried on a component made here, as it needs nothing wired from a scene.
    auto& back = world().create_object("Back").add_component<game::SettingsScript>();
    ASSERT_TRUE(back.call("load_BackToMainMenu"));
    frames(1);
    EXPECT_EQ(world().active_scene(), "MainMenuScene");
    EXPECT_EQ(clicks(), 1) << "going back plays no click";
}
