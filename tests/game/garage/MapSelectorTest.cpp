/*
 * Drives the map selection screen from entry to the start of a run. The tests preset the store or
 * the session while entering, call the screen's operations, and then compare widgets, animator
 * parameters, stored values, events, clicks and the active scene. Picks of a map and a weather
 * build up the session's score multiplier, while buys move cash and lock keys in the store.
 * Several tests let the panels settle between steps, since a panel stays up while it fades. Loops
 * enter the screen again for each row, so that counts and events start afresh.
 */
#include "GarageFixture.hpp"
#include "engine/core/Random.hpp"

#include <map>

using testing_support::GarageFixture;

class MapScreen : public GarageFixture {
protected:
    game::MapSelector& screen() { return *map; }
    bool panel(const char* parameter) { return map_panels->get_bool(parameter); }
    // Reads a field by name through the type information, as a scenario would see it. An unknown
    // name fails the test and gives a null value instead of dereferencing a missing field.
    nlohmann::json inspect(const char* name) {
        const auto* info = screen().type().find_field(name);
        EXPECT_NE(info, nullptr) << name;
        return info ? info->read(screen()) : nlohmann::json();
    }
    // The six panel parameters, in the order MapPannel, InSufficentPannel,
    // HighwayWPannel, DesertWPannel, ForestWPannel, SnowWPannel.
    std::vector<bool> parameters() {
        std::vector<bool> values;
        for (const char* name : {"MapPannel", "InSufficentPannel", "HighwayWPannel",
                                 "DesertWPannel", "ForestWPannel", "SnowWPannel"}) {
            values.push_back(panel(name));
        }
        return values;
    }
    // Element i belongs to the key Map_Weather_(i + 1), so Map_Weather_8 is element 7.
    std::vector<bool> locks() {
        std::vector<bool> shown;
        for (const auto& lock : screen().Locks) {
            shown.push_back(up(lock));
        }
        return shown;
    }
    // The cash is stored through the setup callback so that the screen already finds it when it
    // fills its header.
    void enter_with_cash(int cash) {
        enter("MapSelector",
              [=](platform::HeadlessPlatform& p) { p.store().set_int("Cash", cash); });
    }
};

namespace {

struct MapRow {
    const char* pick;
    int index;
    float multiplier;
    const char* event;
    // A pointer to member lets the table name a panel before any screen exists; it is applied to
    // the current screen after each entry.
    engine::Handle<engine::GameObject> game::MapSelector::*weathers;
    std::vector<bool> parameters;
};

const MapRow map_rows[] = {
    {"load_Suburb",
     1,
     1.0f,
     "Map_HighWay",
     &game::MapSelector::HW_WeatherPanel,
     {false, false, true, false, false, false}},
    {"load_Desert",
     2,
     1.2f,
     "Map_Desert",
     &game::MapSelector::D_WeatherPanel,
     {false, false, false, true, false, false}},
    {"load_Forrest",
     3,
     1.4f,
     "Map_Forrest",
     &game::MapSelector::F_WeatherPanel,
     {false, false, false, false, true, false}},
    {"load_Snow",
     4,
     1.8f,
     "Map_Snow",
     &game::MapSelector::S_WeatherPanel,
     {false, false, false, false, false, true}},
};

} // namespace

TEST_F(MapScreen, AFirstRunShowsEveryLockAndStartsTheMultiplierAtOne) {
    // The session starts with values that differ from the expected ones: 5.0 must be reset to 1.0
    // on entry, while the fill value 0.25 must be carried to the experience bar.
    enter("MapSelector", {}, [](game::OverAllGameManager& s) {
        s.ScoreMultiplier = 5.0f;
        s.xp_fill_value = 0.25f;
    });
    EXPECT_FLOAT_EQ(session().ScoreMultiplier, 1.0f);
    EXPECT_TRUE(up(screen().Desert_Lock));
    EXPECT_TRUE(up(screen().Forrest_Lock));
    EXPECT_TRUE(up(screen().Snow_Lock));
    EXPECT_EQ(locks(), std::vector<bool>(8, true));
    EXPECT_EQ(inspect("Locks"), nlohmann::json(std::vector<bool>(8, true)))
        << "a scenario sees the weather locks behind their hidden panels";
    EXPECT_EQ(inspect("ScoreMultiplier"), 1.0);
    EXPECT_EQ(parameters(), (std::vector<bool>{true, false, false, false, false, false}));
    // Nothing was stored, so 200 cash and rank 1 are the values of a new player.
    EXPECT_EQ(screen().Cash_txt->text, "200");
    EXPECT_EQ(screen().Player_Rank_txt->text, "1");
    EXPECT_FLOAT_EQ(screen().Player_XP_FillImage->fill_amount(), 0.25f);
}

TEST_F(MapScreen, OwnedMapsAndWeathersShowNoLock) {
    enter("MapSelector", [](platform::HeadlessPlatform& p) {
        p.store().set_int("Map_Forrest", 1);
        p.store().set_int("Map_Weather_3", 1);
        p.store().set_int("Map_Weather_8", 2); // anything but 0 is owned
    });
    EXPECT_TRUE(up(screen().Desert_Lock));
    EXPECT_FALSE(up(screen().Forrest_Lock));
    EXPECT_TRUE(up(screen().Snow_Lock));
    // Map_Weather_3 and Map_Weather_8 clear elements 2 and 7; the other six stay locked.
    EXPECT_EQ(locks(), (std::vector<bool>{true, true, false, true, true, true, true, false}));
}

TEST_F(MapScreen, PickingAMapAddsItsAmountAndOpensItsWeathers) {
    for (const auto& row : map_rows) {
        SCOPED_TRACE(row.pick);
        enter("MapSelector");
        ASSERT_TRUE(screen().call(row.pick));
        EXPECT_EQ(session().MapIndex, row.index);
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, row.multiplier);
        EXPECT_EQ(events(), std::vector<std::string>{row.event});
        EXPECT_TRUE(up(screen().*row.weathers));
        EXPECT_FALSE(up(screen().RootPanel));
        // Exactly one parameter may be true, so this also proves that the map list's own parameter
        // was cleared.
        EXPECT_EQ(parameters(), row.parameters);
        EXPECT_EQ(clicks(), 1);
    }
}

TEST_F(MapScreen, BackToTheMapListResetsTheMultiplierSoOnlyTheLastMapCounts) {
    enter("MapSelector");
    screen().load_Desert();
    // Lets the switch to the desert panel finish, so that going back starts from a panel that is
    // fully shown.
    settle();
    screen().BackToMapSelect();
    EXPECT_FLOAT_EQ(session().ScoreMultiplier, 1.0f);
    EXPECT_TRUE(up(screen().RootPanel));
    EXPECT_FALSE(up(screen().D_WeatherPanel));
    EXPECT_EQ(parameters(), (std::vector<bool>{true, false, false, false, false, false}));
    screen().load_Snow();
    // Without the reset the amounts would pile up: desert adds 0.2 and snow 0.8, which would give
    // 2.0 instead of 1.8.
    EXPECT_FLOAT_EQ(session().ScoreMultiplier, 1.8f);
    EXPECT_EQ(events(), (std::vector<std::string>{"Map_Desert", "MapSelection_Back", "Map_Snow"}));
    EXPECT_EQ(clicks(), 3);
}

TEST_F(MapScreen, EachMapAndWeatherWritesTheRunsMultiplierWeatherAndNight) {
    // The multiplier is a sum, not a product. Day adds nothing, rain 0.5 and night 1.0 to the
    // map's value, so desert gives 1.2, 1.7 and 2.2. The weather index for day depends on the map,
    // while rain writes 2 on all four.
    struct Row {
        const char* map;
        const char* weather;
        float multiplier;
        int weather_index;
        bool night;
    };
    // 7 is the weather index from before the pick: night keeps it except on snow.
    const Row rows[] = {
        {"load_Suburb", "load_Day", 1.0f, 0, false},
        {"load_Suburb", "load_Night", 2.0f, 7, true},
        {"load_Suburb", "load_Rain", 1.5f, 2, false},
        {"load_Desert", "load_Day", 1.2f, 1, false},
        {"load_Desert", "load_Night", 2.2f, 7, true},
        {"load_Desert", "load_Rain", 1.7f, 2, false},
        {"load_Forrest", "load_Day", 1.4f, 0, false},
        {"load_Forrest", "load_Night", 2.4f, 7, true},
        {"load_Forrest", "load_Rain", 1.9f, 2, false},
        {"load_Snow", "load_Day", 1.8f, 3, false},
        {"load_Snow", "load_Night", 2.8f, 3, true},
        {"load_Snow", "load_Rain", 2.3f, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.map) + " " + row.weather);
        enter("MapSelector", {}, [&](game::OverAllGameManager& s) {
            s.WeatherIndex = 7;
            // Starts as the opposite of the expected value, so a pick that fails to write the flag
            // shows up.
            s.NightMode = !row.night;
        });
        ASSERT_TRUE(screen().call(row.map));
        ASSERT_TRUE(screen().call(row.weather));
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, row.multiplier);
        EXPECT_EQ(session().WeatherIndex, row.weather_index);
        EXPECT_EQ(session().NightMode, row.night);
        EXPECT_EQ(events().size(), 1u) << "a weather sends no event";
        EXPECT_EQ(clicks(), 2);
    }
}

TEST_F(MapScreen, AWeatherShowsTheLoadingScreenWithADrawnTipAndStartsTheRunTwoSecondsLater) {
    for (const std::uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        enter("MapSelector");
        screen().load_Forrest();
        // The seed is set right before the weather pick, so the tip is the first number drawn from
        // it. A second generator with the same seed then predicts the index, with both ends of the
        // range included.
        platform->set_seed(seed);
        screen().load_Night();
        engine::Random expected(seed);
        const auto tip =
            static_cast<std::size_t>(expected.range(0, static_cast<int>(tips.size()) - 1));
        EXPECT_TRUE(up(screen().LoadingScreen));
        EXPECT_EQ(screen().Tip_txt->text, tips[tip]);
        EXPECT_TRUE(screen().is_invoking("LoadGamePlay"));

        // The loading screen is already up and the run is scheduled. If this pick counted, the
        // multiplier would rise from 2.4 to 2.9 and night would be switched off.
        screen().load_Rain();
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, 2.4f) << "a second pick counts nothing";
        EXPECT_TRUE(session().NightMode);

        // The two waits bracket the delay: at 1.9 seconds the screen is still there, and at 2.1
        // the level is open.
        seconds(1.9);
        EXPECT_EQ(world().active_scene(), "MapSelector");
        seconds(0.2);
        EXPECT_EQ(world().active_scene(), "Level_1");
        // The level reads its settings from the session, so the picks have to survive the change
        // of scene.
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, 2.4f);
        EXPECT_EQ(session().MapIndex, 3);
    }
}

TEST_F(MapScreen, EveryTipCanBeDrawnAndNoTipsStillStartTheRun) {
    enter("MapSelector");
    std::map<std::string, int> seen;
    for (int i = 0; i < 200; ++i) {
        screen().OpenLoadingScreen();
        // Each call schedules the start of a run; cancelling it keeps the 200 draws from leaving
        // one behind.
        screen().cancel_invoke("LoadGamePlay");
        ++seen[screen().Tip_txt->text];
    }
    EXPECT_EQ(seen.size(), tips.size()) << "the first and the last tip included";

    // The list is emptied before the screen is entered again, so this visit has no tip from the
    // start. The text from the scene must then stay, and the run must start after the usual delay.
    tips.clear();
    enter("MapSelector");
    screen().Tip_txt->set_text("scene text");
    screen().load_Suburb();
    screen().load_Day();
    EXPECT_TRUE(logged("no tips"));
    EXPECT_EQ(screen().Tip_txt->text, "scene text");
    seconds(2.1);
    EXPECT_EQ(world().active_scene(), "Level_1");
}

TEST_F(MapScreen, ABuyWithEnoughCashPaysStoresTheKeyAndHidesItsLockAtOnce) {
    // A descriptor holds a number, the store key and the price, separated by commas. The price
    // comes from the descriptor: Map_Snow costs 6000 in one row and 10 in another. Cash equal to
    // the price is enough, so 2000 pays for 2000 and leaves 0. Spaces around the parts are
    // ignored, a price of 0 works with no cash, and buying a weather sends no event.
    struct Case {
        const char* descriptor;
        int cash;
        int cash_after;
        const char* key;
        engine::Handle<engine::GameObject> game::MapSelector::*map_lock;
        int weather_lock; // element of Locks, or -1
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"100,Map_Desert,2000",
         2000,
         0,
         "Map_Desert",
         &game::MapSelector::Desert_Lock,
         -1,
         {"MapSelection_Desert_Unlock"}},
        {"101,Map_Forrest,4000",
         5000,
         1000,
         "Map_Forrest",
         &game::MapSelector::Forrest_Lock,
         -1,
         {"MapSelection_Forrest_Unlock"}},
        {"102,Map_Snow,6000",
         6000,
         0,
         "Map_Snow",
         &game::MapSelector::Snow_Lock,
         -1,
         {"MapSelection_Snow_Unlock"}},
        {"250,Map_Snow,10",
         10,
         0,
         "Map_Snow",
         &game::MapSelector::Snow_Lock,
         -1,
         {"MapSelection_Snow_Unlock"}},
        {"1,Map_Weather_1,300", 300, 0, "Map_Weather_1", nullptr, 0, {}},
        {"8,Map_Weather_8,1000", 1200, 200, "Map_Weather_8", nullptr, 7, {}},
        {" 4 , Map_Weather_4 , 0 ", 0, 0, "Map_Weather_4", nullptr, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        enter_with_cash(c.cash);
        // The count is taken after entry, so the check below sees just the buy: one flush has to
        // cover both the new balance and the key.
        const int flushes = store().flush_count();
        ASSERT_TRUE(screen().call("Unlock", std::string(c.descriptor)));
        EXPECT_EQ(store().get_int("Cash"), c.cash_after);
        EXPECT_EQ(screen().Cash_txt->text, std::to_string(c.cash_after));
        EXPECT_EQ(store().get_int(c.key), 1);
        EXPECT_EQ(store().flush_count(), flushes + 1);
        // Starts with all eight locked and opens the one that was bought; -1 leaves them all
        // locked, as for a map.
        std::vector<bool> weather_locks(8, true);
        if (c.weather_lock >= 0) {
            weather_locks[static_cast<std::size_t>(c.weather_lock)] = false;
        }
        EXPECT_EQ(locks(), weather_locks);
        for (auto lock : {&game::MapSelector::Desert_Lock, &game::MapSelector::Forrest_Lock,
                          &game::MapSelector::Snow_Lock}) {
            // The bought map's lock must be down and the other two up. For a weather map_lock is
            // null and matches none of them, so all three must be up.
            EXPECT_EQ(up(screen().*lock), lock != c.map_lock);
        }
        EXPECT_EQ(events(), c.events);
        EXPECT_FALSE(up(screen().InsufficientCashPanel));
        EXPECT_EQ(clicks(), 1);
    }
}

TEST_F(MapScreen, AFailedBuyCoversTheShownPanelAndClosingTheNoticeBringsItBack) {
    struct Case {
        const char* where; // the map picked first, or none for the map list
        const char* parameter;
        engine::Handle<engine::GameObject> game::MapSelector::*covered;
        const char* descriptor;
    };
    const Case cases[] = {
        {nullptr, "MapPannel", &game::MapSelector::RootPanel, "100,Map_Desert,2000"},
        {"load_Suburb", "HighwayWPannel", &game::MapSelector::HW_WeatherPanel,
         "1,Map_Weather_1,300"},
        {"load_Desert", "DesertWPannel", &game::MapSelector::D_WeatherPanel, "4,Map_Weather_4,500"},
        {"load_Snow", "SnowWPannel", &game::MapSelector::S_WeatherPanel, "7,Map_Weather_7,1500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        // 299 is one short of the cheapest price in the table, so each row fails for lack of cash.
        enter_with_cash(299);
        if (c.where) {
            ASSERT_TRUE(screen().call(c.where));
        }
        settle();
        // Taken after the map pick, because that pick changes the multiplier and plays a click of
        // its own.
        const float multiplier = session().ScoreMultiplier;
        const int flushes = store().flush_count();
        const int clicks_before = clicks();
        screen().Unlock(c.descriptor);
        // The parameters flip at once, but the covered panel's object goes down only after its
        // fade, which is why it is checked after the next settle.
        EXPECT_FALSE(panel(c.parameter));
        EXPECT_TRUE(panel("InSufficentPannel"));
        EXPECT_TRUE(up(screen().InsufficientCashPanel));
        EXPECT_EQ(store().get_int("Cash"), 299);
        EXPECT_EQ(store().flush_count(), flushes);
        EXPECT_EQ(locks(), std::vector<bool>(8, true));
        EXPECT_TRUE(up(screen().Desert_Lock));
        EXPECT_FLOAT_EQ(session().ScoreMultiplier, multiplier);

        settle(); // the covered panel has faded out and gone
        EXPECT_FALSE(up(screen().*c.covered));
        screen().HIdeInsufficentCash();
        // The panel that returns must be the one that was covered. A player who was choosing a
        // desert weather is not sent back to the map list.
        EXPECT_TRUE(panel(c.parameter));
        EXPECT_FALSE(panel("InSufficentPannel"));
        EXPECT_FALSE(up(screen().InsufficientCashPanel));
        EXPECT_TRUE(up(screen().*c.covered));
        // The one additional click comes from the failed Unlock.
        EXPECT_EQ(clicks(), clicks_before + 1) << "closing the notice plays no click";
    }
}

TEST_F(MapScreen, AMalformedDescriptorIsReportedAndChangesNothing) {
    // The rows break one rule each: three parts, whole numbers that are not negative and fit an
    // int, a known key, and a number that suits the key. Weather numbers run from 1 to 8 and must
    // match the key, so 3 with Map_Weather_4 is refused. Cash is a real store key but nothing for
    // sale; a buy would overwrite the balance with 1.
    const char* descriptors[] = {
        "",
        "100,Map_Desert",
        "100,Map_Desert,2000,5",
        "desert,Map_Desert,2000",
        "100,Map_Desert,cheap",
        "100,Map_Desert,20.5",
        "100,Map_Desert,-2000",
        "100,Map_Desert,99999999999",
        "100,Map_Nowhere,20",
        "100,Cash,20",
        "100,,20",
        "100,Map_Snow,20",
        "3,Map_Weather_4,20",
        "0,Map_Weather_1,20",
        "-1,Map_Weather_1,20",
        "9,Map_Weather_8,20",
        "99,Map_Weather_8,20",
    };
    for (const char* descriptor : descriptors) {
        SCOPED_TRACE(descriptor);
        // Plenty of cash, so the small prices cannot be refused for want of money and the
        // descriptor itself must be the cause.
        enter_with_cash(100000);
        // With a weather panel open and one event sent, a wrongly opened notice, a panel change or
        // an additional event would show below.
        screen().load_Desert();
        settle();
        // Compares the whole store, so a value written under an unexpected key is caught too.
        const auto before = store().values();
        const int flushes = store().flush_count();
        const auto shown = parameters();
        screen().Unlock(descriptor);
        EXPECT_TRUE(logged(fmt::format("\"{}\"", descriptor)));
        EXPECT_TRUE(store().values() == before);
        EXPECT_EQ(store().flush_count(), flushes);
        EXPECT_EQ(screen().Cash_txt->text, "100000");
        EXPECT_EQ(locks(), std::vector<bool>(8, true));
        EXPECT_TRUE(up(screen().Desert_Lock));
        EXPECT_TRUE(up(screen().Snow_Lock));
        EXPECT_FALSE(up(screen().InsufficientCashPanel));
        EXPECT_EQ(parameters(), shown);
        EXPECT_EQ(events(), std::vector<std::string>{"Map_Desert"});
    }
}

TEST_F(MapScreen, AVideoPaysIntoTheStoreWhileTheHeaderKeepsTheOldBalanceUntilTheNextBuy) {
    enter_with_cash(100);
    // A video has to be ready before the button is pressed, and the reward is paid only once it
    // has been watched.
    video_ready();
    screen().Toggle_AddCash();
    EXPECT_EQ(game::MyAds_Manager::Instance->AdFromScene, "MapSelection_GetFreeCash");
    EXPECT_EQ(events(), std::vector<std::string>{"MapSelection_GetFreeCash"});
    EXPECT_EQ(clicks(), 1);
    watch_video();
    // The video pays 500 on top of the 100 in the store.
    EXPECT_EQ(store().get_int("Cash"), 600);
    EXPECT_EQ(screen().Cash_txt->text, "100");
    // The price is checked against the store, not the header: 600 - 200 leaves 400, whereas the
    // 100 still on display would not have been enough. The buy also refreshes the header.
    screen().Unlock("2,Map_Weather_2,200");
    EXPECT_EQ(screen().Cash_txt->text, "400");
}

TEST_F(MapScreen, BackLeadsToTheGarage) {
    enter("MapSelector");
    screen().load_BackToMainMenu();
    // The scene change is carried out by the next frame, not inside the call.
    frames(1);
    EXPECT_EQ(world().active_scene(), "Garage");
    EXPECT_EQ(clicks(), 1);
}
