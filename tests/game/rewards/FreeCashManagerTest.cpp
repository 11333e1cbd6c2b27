/*
 * Presses the buttons of the free-cash screen in a headless game and reads the result back from
 * the store, the opened pages, the analytics events, the click count and the panels. Most tests
 * begin with open(), which builds a new platform and runs one frame, so cash and page keys never
 * carry over. Presets go in its callback because that runs before the scene is opened. Ad results
 * arrive when a test calls deliver_all(), and a frame then lets the game react.
 */
#include "RewardsFixture.hpp"
#include "engine/ads/ScriptedAdProvider.hpp"

using game::FreeCashManager;
using game::MyAds_Manager;
using testing_support::RewardsFixture;

class FreeCash : public RewardsFixture {
protected:
    // Valid only while a free-cash scene is live: the handle turns false once the screen is
    // destroyed.
    FreeCashManager& screen() { return *free_cash; }
    // The name must match the animator's own spelling, which the fixture repeats when it binds the
    // panels.
    bool panel(const char* parameter) { return panels->get_bool(parameter); }

    // What the player sees: offers up, the not-available panel down.
    void expect_offers_shown() {
        EXPECT_TRUE(screen().FreeCashPanel->active_in_hierarchy());
        EXPECT_FALSE(screen().AdNot_Panel->active_in_hierarchy());
        EXPECT_TRUE(panel("FreeCoinsPannel"));
        EXPECT_FALSE(panel("VideoNotAvaliblePannel"));
    }
};

TEST_F(FreeCash, AFirstVisitOffersBothPagesAndBecomesTheLiveScreen) {
    open("FreeCashScene");
    EXPECT_EQ(FreeCashManager::FCM.get(), &screen());
    EXPECT_TRUE(screen().btn_fb->interactable);
    EXPECT_TRUE(screen().btn_yt->interactable);
    expect_offers_shown();
    // Opening the screen reports nothing and plays no click, so later tests can compare against
    // exact totals.
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(clicks(), 0);
}

TEST_F(FreeCash, EachSocialPagePaysOnceForGoodAndLeavesTheOtherOffered) {
    // Member pointers let one body check both buttons; the `other` entries prove that one page
    // leaves the second untouched.
    struct Case {
        const char* what;
        void (FreeCashManager::*press)();
        const char* key;
        const char* other_key;
        engine::Handle<engine::Button> FreeCashManager::*button;
        engine::Handle<engine::Button> FreeCashManager::*other;
        std::string engine::Settings::*page;
        const char* event;
    };
    for (const Case& c : {Case{"Facebook", &FreeCashManager::Facebook_AddCash, "fb_cash", "yt_cash",
                               &FreeCashManager::btn_fb, &FreeCashManager::btn_yt,
                               &engine::Settings::social_page, "FreeCash_Facebook"},
                          Case{"YouTube", &FreeCashManager::Youtube_AddCash, "yt_cash", "fb_cash",
                               &FreeCashManager::btn_yt, &FreeCashManager::btn_fb,
                               &engine::Settings::video_channel, "FreeCash_Youtube"}}) {
        SCOPED_TRACE(c.what);
        open("FreeCashScene",
             [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 200); });
        // Counted after opening, so only flushes caused by the press are compared. The press adds
        // 1000: 200 becomes 1200.
        const int flushes = store().flush_count();
        (screen().*c.press)();
        EXPECT_EQ(store().get_int("Cash"), 1200);
        EXPECT_EQ(store().get_int(c.key), 1);
        EXPECT_EQ(store().get_int(c.other_key), 0);
        EXPECT_FALSE((screen().*c.button)->interactable);
        EXPECT_TRUE((screen().*c.other)->interactable);
        EXPECT_EQ(device().opened(), std::vector<std::string>{platform->settings().*c.page});
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(store().flush_count(), flushes + 1) << "the cash is on disk at once";

        // A call that gets past the disabled button pays nothing more.
        (screen().*c.press)();
        EXPECT_EQ(store().get_int("Cash"), 1200);
        EXPECT_EQ(events().size(), 1u);

        // Reloads inside the same platform, so the stored key survives; open() would start with a
        // new store. The scene builder points screen() at the new instance.
        world().load_scene("FreeCashScene");
        frames(2); // loaded at the end of the first, started in the second
        EXPECT_FALSE((screen().*c.button)->interactable) << "the next visit keeps it off";
        EXPECT_TRUE((screen().*c.other)->interactable);
    }
}

TEST_F(FreeCash, WithNoNetworkEachPageStillOpensAndPays) {
    // Both presets are in place before the screen starts. Two pages at 1000 each take 50 to 2050.
    open("FreeCashScene", [](platform::HeadlessPlatform& p) {
        p.store().set_int("Cash", 50);
        p.device().set_reachable(false);
    });
    screen().Facebook_AddCash();
    screen().Youtube_AddCash();
    EXPECT_EQ(device().opened(), (std::vector<std::string>{platform->settings().social_page,
                                                           platform->settings().video_channel}));
    EXPECT_EQ(store().get_int("Cash"), 2050);
    EXPECT_FALSE(screen().btn_fb->interactable);
    EXPECT_FALSE(screen().btn_yt->interactable);
}

TEST_F(FreeCash, NoVideoShowsTheNotAvailablePanelAndClosingItRestoresTheOffers) {
    // The script is set before the scene opens, so the first video load already fails.
    open("FreeCashScene",
         [](platform::HeadlessPlatform& p) { p.ads().set_script({.load_succeeds = false}); });
    platform->ads().deliver_all();
    frames(1);
    screen().WatchVideo();
    EXPECT_EQ(MyAds_Manager::Instance->AdFromScene, "FreeCashScene");
    EXPECT_EQ(events(), std::vector<std::string>{"FreeCash_RewadedVideo"});
    EXPECT_EQ(clicks(), 1);
    // Gives the panel switch time to play out; seconds() rounds to whole frames, 30 of them at
    // 1/60 s each.
    seconds(0.5);
    EXPECT_TRUE(screen().AdNot_Panel->active_in_hierarchy());
    EXPECT_FALSE(screen().FreeCashPanel->active_in_hierarchy());
    EXPECT_FALSE(panel("FreeCoinsPannel"));
    EXPECT_TRUE(panel("VideoNotAvaliblePannel"));

    ASSERT_TRUE(screen().call("Toggle_ADNotAvailable", false));
    seconds(0.5);
    expect_offers_shown();
}

TEST_F(FreeCash, AWatchedVideoPaysFiveHundred) {
    open("FreeCashScene", [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 200); });
    platform->ads().deliver_all(); // initialised, first video loaded
    frames(1);
    screen().WatchVideo();
    // Delivers the outcome of the video just shown; the next frame lets the game pay, 200 + 500 =
    // 700.
    platform->ads().deliver_all();
    frames(1);
    EXPECT_EQ(store().get_int("Cash"), 700);
    expect_offers_shown();
}

TEST_F(FreeCash, TheBackButtonReturnsToTheScreenThatOpenedIt) {
    open("MainMenuScene");
    main_menu->Toggle_AddCash();
    frames(1);
    ASSERT_EQ(world().active_scene(), "FreeCashScene");
    // Filled in when the scene was built; the test stops here if it is empty, because screen()
    // dereferences it.
    ASSERT_TRUE(free_cash);
    const int before = clicks();
    screen().JumpToPreviousScene();
    frames(1);
    EXPECT_EQ(world().active_scene(), "MainMenuScene");
    EXPECT_EQ(clicks(), before + 1);

    struct Case {
        const char* opener;
        const char* lands_in;
    };
    for (const Case c : {Case{"Garage", "Garage"}, Case{"", "MainMenuScene"},
                         Case{"No Such Scene", "MainMenuScene"}}) {
        SCOPED_TRACE(c.opener);
        open("FreeCashScene");
        // Set after open(), which replaces the session along with the platform.
        session().PreviousScreenForFreeCash = c.opener;
        screen().JumpToPreviousScene();
        frames(1);
        EXPECT_EQ(world().active_scene(), c.lands_in);
        // A warning is expected exactly when the landing scene differs from the opener: none for
        // "Garage", one for the empty and the unknown name.
        EXPECT_EQ(logged(engine::Log::Level::Warning, "going back to the main menu"),
                  std::string(c.opener) != c.lands_in);
        // The log outlives the platform, so an old warning would otherwise satisfy the next case.
        engine::Log::instance().clear();
    }
}

TEST_F(FreeCash, LeavingTheScreenClearsItForTheAdvertisingManager) {
    open("FreeCashScene",
         [](platform::HeadlessPlatform& p) { p.ads().set_script({.load_succeeds = false}); });
    platform->ads().deliver_all();
    EXPECT_TRUE(MyAds_Manager::FreeCashToggle_ADNotAvailable.value());
    screen().JumpToPreviousScene();
    frames(1);
    EXPECT_FALSE(free_cash);
    // The static handle empties with the screen, so nothing can reach a destroyed component
    // through it.
    EXPECT_FALSE(FreeCashManager::FCM);
    EXPECT_FALSE(MyAds_Manager::FreeCashToggle_ADNotAvailable.value());
}

TEST_F(FreeCash, AScreenWithoutWidgetsRunsEveryOperation) {
    platform = std::make_unique<platform::HeadlessPlatform>();
    auto& w = world();
    engine::Handle<FreeCashManager> bare;
    w.register_scene("FreeCashScene", [&](engine::World& world) {
        game::add_persistent_objects(world);
        // Added without any wiring, unlike the fixture's builder, so every widget field stays
        // unset.
        bare = engine::handle_of(world.create_object("Bare").add_component<FreeCashManager>());
    });
    w.register_scene("MainMenuScene",
                     [](engine::World& world) { game::add_persistent_objects(world); });
    ASSERT_TRUE(w.open_scene("FreeCashScene"));
    frames(1);
    // Walks the registered methods, so a newly registered one is covered too. No frame runs inside
    // the loop, so a requested scene change waits and `bare` stays alive for the remaining calls.
    for (const auto& method : FreeCashManager::static_type().methods()) {
        engine::Argument argument;
        if (method.parameter == "bool") {
            argument = true;
        }
        EXPECT_TRUE(bare->call(method.name, argument)) << method.name;
    }
    frames(2);
    EXPECT_EQ(world().active_scene(), "MainMenuScene");
    // No ad result is delivered here, so the video's 500 is not part of the sum.
    EXPECT_EQ(store().get_int("Cash"), 200 + 2000) << "the first-run cash and both pages'";
}
