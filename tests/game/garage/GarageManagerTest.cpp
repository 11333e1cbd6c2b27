/*
 * Drives the garage screen by calling its button handlers and compares the widgets, the saved
 * store and the session with what each press should leave. Each test enters the screen through the
 * fixture with its own cash, cars or session and then browses, buys, picks or leaves. Browsing
 * starts from the first car on every visit, so a test reaches another one by pressing Next_Car()
 * that many times. A change of scene shows only after a frame has run.
 */
#include "GarageFixture.hpp"

#include <optional>

using game::MissionType;
using testing_support::GarageFixture;

class Garage : public GarageFixture {
protected:
    game::GarageManager& screen() { return *garage; }
    bool panel(const char* parameter) { return garage_panels->get_bool(parameter); }
    // Reads a field by name through the component's type information, which also reaches those
    // with no accessor. An unknown name fails the test and gives back an empty value, so nothing
    // is dereferenced.
    template <class T> T inspect(const char* name) {
        const auto* info = screen().type().find_field(name);
        EXPECT_NE(info, nullptr) << name;
        return info ? info->read(screen()).template get<T>() : T{};
    }
    // Counts from the first car, so it is meant for a screen just entered. Each step is a real
    // button press and adds one click sound.
    void browse_to(int car) {
        for (int i = 0; i < car; ++i) {
            screen().Next_Car();
        }
    }
};

TEST_F(Garage, TheFirstVisitShowsTheFirstCarOwnedWhateverCarWasPickedLast) {
    enter("Garage", {}, [](game::OverAllGameManager& s) {
        s.CarIndex = 3;
        s.xp_fill_value = 0.4f;
    });
    EXPECT_EQ(inspect<int>("i_Car"), 0);
    // The field holds the car objects, but it reads back as whether each one is shown.
    EXPECT_EQ(inspect<std::vector<bool>>("Cars"), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(up(screen().Select_btn));
    EXPECT_FALSE(up(screen().Unlock_btn));
    EXPECT_FALSE(up(screen().Lock_pnl));
    EXPECT_EQ(screen().Speed_value->text, "105");
    EXPECT_EQ(screen().RF_value->text, "3");
    EXPECT_EQ(screen().Brake_value->text, "3.0");
    EXPECT_EQ(screen().Cash_txt->text, "200");
    EXPECT_EQ(screen().Player_Rank_txt->text, "1");
    EXPECT_FLOAT_EQ(screen().Player_XP_FillImage->fill_amount(), 0.4f);
    EXPECT_TRUE(panel("GaragePannel"));
    EXPECT_FALSE(panel("InsufficentPannel"));
    EXPECT_EQ(session().CarIndex, 3) << "only a pick writes the car";
}

TEST_F(Garage, BrowsingShowsEachCarsStatsAndPriceAndHidesTheButtonAtEitherEnd) {
    struct Row {
        // A null price marks a car already owned.
        const char* speed;
        float speed_fill;
        const char* rf;
        float rf_fill;
        const char* brake;
        float brake_fill;
        const char* price;
    };
    // The fourth car's speed bar is as long as the third's.
    const Row rows[] = {
        {"105", 21.0f / 44.0f, "3", 0.2f, "3.0", 0.3f, nullptr},
        {"125", 25.0f / 44.0f, "5", 1.0f / 3.0f, "3.5", 0.35f, "$ 1500"},
        {"145", 27.0f / 44.0f, "7", 7.0f / 15.0f, "4.0", 0.4f, "$ 4000"},
        {"165", 27.0f / 44.0f, "9", 0.6f, "4.5", 0.45f, "$ 8000"},
    };
    enter("Garage");
    auto expect_car = [&](int car) {
        SCOPED_TRACE("car " + std::to_string(car));
        const Row& row = rows[car];
        EXPECT_EQ(inspect<int>("i_Car"), car);
        std::vector<bool> shown(4, false);
        shown[static_cast<std::size_t>(car)] = true;
        EXPECT_EQ(inspect<std::vector<bool>>("Cars"), shown);
        EXPECT_EQ(screen().Speed_value->text, row.speed);
        EXPECT_FLOAT_EQ(screen().Speed_Fill->fill_amount(), row.speed_fill);
        EXPECT_EQ(screen().RF_value->text, row.rf);
        EXPECT_FLOAT_EQ(screen().RF_Fill->fill_amount(), row.rf_fill);
        EXPECT_EQ(screen().Brake_value->text, row.brake);
        EXPECT_FLOAT_EQ(screen().Brake_Fill->fill_amount(), row.brake_fill);
        EXPECT_EQ(up(screen().Select_btn), row.price == nullptr);
        EXPECT_EQ(up(screen().Unlock_btn), row.price != nullptr);
        EXPECT_EQ(up(screen().Lock_pnl), row.price != nullptr);
        // The price text is compared only for a locked car. For an owned one the test makes no
        // claim about it.
        if (row.price) {
            EXPECT_EQ(screen().priceText->text, row.price);
        }
    };
    expect_car(0);
    for (int car = 1; car < 4; ++car) {
        screen().Next_Car();
        expect_car(car);
        EXPECT_TRUE(up(screen().Previous_btn));
        EXPECT_EQ(up(screen().Next_btn), car < 3);
    }
    screen().Next_Car();
    expect_car(3);
    EXPECT_FALSE(up(screen().Next_btn)) << "pressed at the end it stays hidden";
    for (int car = 2; car >= 0; --car) {
        screen().Previous_Car();
        expect_car(car);
        EXPECT_TRUE(up(screen().Next_btn));
        EXPECT_EQ(up(screen().Previous_btn), car > 0);
    }
    screen().Previous_Car();
    expect_car(0);
    // Three presses forward, three back and one more at each end make 8, so a press that leads
    // nowhere still clicks.
    EXPECT_EQ(clicks(), 8);
}

TEST_F(Garage, ABuyPaysThePriceOrOpensTheNoticeAndChangesNothing) {
    struct Case {
        const char* what;
        int cash;
        int car;
        bool bought;
        int cash_after;
    };
    // The first two cases stand on either side of the limit: with a price of 1500, 1499 is refused
    // and 1500 is enough and leaves 0. The last pays 8000 out of 9000.
    const Case cases[] = {
        {"less cash than the price", 1499, 1, false, 1499},
        {"exactly the price", 1500, 1, true, 0},
        {"more than the price", 9000, 3, true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enter("Garage", [&](platform::HeadlessPlatform& p) { p.store().set_int("Cash", c.cash); });
        browse_to(c.car);
        const auto key = game::ProgressKeys::car_key(c.car);
        // Taken just before the buy, since seeding may have flushed already. A purchase must be
        // written out exactly once and a refusal not at all.
        const int flushes = store().flush_count();
        screen().Unlock();
        EXPECT_EQ(store().get_int("Cash"), c.cash_after);
        EXPECT_EQ(store().get_int(key), c.bought ? 1 : 0);
        EXPECT_EQ(store().flush_count(), flushes + (c.bought ? 1 : 0));
        EXPECT_EQ(screen().Cash_txt->text, std::to_string(c.bought ? c.cash_after : c.cash));
        EXPECT_EQ(up(screen().Select_btn), c.bought) << "shown at once";
        EXPECT_EQ(up(screen().Unlock_btn), !c.bought);
        EXPECT_EQ(up(screen().Lock_pnl), !c.bought);
        EXPECT_EQ(up(screen().InsufficientCashPanel), !c.bought);
        EXPECT_EQ(panel("GaragePannel"), c.bought);
        EXPECT_EQ(panel("InsufficentPannel"), !c.bought);
        if (!c.bought) {
            // The notice has to finish opening before it is closed, and the garage panel needs the
            // same time to come back afterwards.
            settle();
            screen().HIdeInsufficentCash();
            EXPECT_FALSE(up(screen().InsufficientCashPanel));
            EXPECT_TRUE(panel("GaragePannel"));
            EXPECT_FALSE(panel("InsufficentPannel"));
            settle();
            EXPECT_TRUE(up(garage_panel)) << "back after close";
        }
        // One click for each step of browsing, one for the buy and one more for closing the
        // notice. The refused car 1 gives 1 + 2 = 3, the bought car 3 gives 3 + 1 = 4.
        EXPECT_EQ(clicks(), c.car + (c.bought ? 1 : 2));
    }
}

TEST_F(Garage, ABoughtCarStaysOwnedOnTheNextVisit) {
    enter("Garage", [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 4000); });
    browse_to(2);
    screen().Unlock();
    // The scene is loaded again within the same application. Calling enter() instead would start
    // from a new store and lose the purchase.
    world().load_scene("Garage");
    frames(2);
    browse_to(2);
    EXPECT_TRUE(up(screen().Select_btn));
    EXPECT_FALSE(up(screen().Lock_pnl));
    EXPECT_EQ(screen().Cash_txt->text, "0");
}

TEST_F(Garage, PickingACarWritesItsIndexAndOpensTheMapsInEveryMode) {
    struct Mode {
        const char* what;
        int game_mode;
        MissionType mission;
        int level;
    };
    // Time attack and the story share game mode 3 and differ only in mission type and level. All
    // three values are therefore checked after the pick, which must change nothing but the car.
    const Mode modes[] = {
        {"one way", 1, MissionType::None, 0},
        {"two way", 2, MissionType::None, 0},
        {"time attack", 3, MissionType::OnlyTimer, 0},
        {"story mission 7", 3, MissionType::Distance, 7},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.what);
        enter(
            "Garage", [](platform::HeadlessPlatform& p) { p.store().set_int("Car3", 1); },
            [&](game::OverAllGameManager& s) {
                s.GameMode = mode.game_mode;
                s._MissionType = mode.mission;
                s.CurrentLevelNo = mode.level;
            });
        browse_to(2);
        screen().Select();
        // The index is written at once, whereas the map screen becomes active only with the next
        // frame.
        EXPECT_EQ(session().CarIndex, 2);
        frames(1);
        EXPECT_EQ(world().active_scene(), "MapSelector");
        EXPECT_EQ(session().GameMode, mode.game_mode);
        EXPECT_EQ(session()._MissionType, mode.mission);
        EXPECT_EQ(session().CurrentLevelNo, mode.level);
    }
}

TEST_F(Garage, BackLeadsToTheModes) {
    enter("Garage");
    screen().back();
    frames(1);
    EXPECT_EQ(world().active_scene(), "GameModeSelection");
    EXPECT_EQ(clicks(), 1);
}

TEST_F(Garage, AVideoPaysIntoTheStoreWhileTheHeaderKeepsTheOldBalanceUntilTheNextBuy) {
    enter("Garage", [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 1200); });
    // The video has to be loaded before the button is pressed, and the reward comes only when the
    // video is delivered by watch_video().
    video_ready();
    screen().Toggle_AddCash(false);
    EXPECT_EQ(game::MyAds_Manager::Instance->AdFromScene, "Garage");
    EXPECT_EQ(events(), std::vector<std::string>{}) << "the garage sends no event for it";
    EXPECT_EQ(clicks(), 1);
    watch_video();
    // The video pays 500, so 1200 becomes 1700 in the store. The buy below works from that stored
    // sum: 1700 - 1500 leaves the 200 shown at the end.
    EXPECT_EQ(store().get_int("Cash"), 1700);
    EXPECT_EQ(screen().Cash_txt->text, "1200");
    browse_to(1);
    screen().Unlock();
    EXPECT_EQ(screen().Cash_txt->text, "200");
}

TEST_F(Garage, APriceListThatCannotPayACarIsReportedAndRefusesTheBuy) {
    struct Case {
        const char* what;
        std::vector<int> prices;
        const char* log;
    };
    // Car 2 needs a third entry, which the short list lacks and the other holds as a negative
    // number. Cash of 5000 would cover the usual 4000, so a lack of money cannot be why the buy is
    // refused.
    const Case cases[] = {
        {"too short", {0, 1500}, "car 2 has no price"},
        {"negative", {0, 1500, -4000, 8000}, "car 2 has a negative price -4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prices = c.prices;
        enter("Garage", [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 5000); });
        browse_to(2);
        EXPECT_TRUE(logged(c.log));
        EXPECT_EQ(screen().priceText->text, "");
        EXPECT_TRUE(up(screen().Lock_pnl));
        // Browsing has already logged the same warning. Clearing it makes the next check prove
        // that Unlock() reports it too.
        engine::Log::instance().clear();
        screen().Unlock();
        EXPECT_TRUE(logged(c.log));
        EXPECT_EQ(store().get_int("Cash"), 5000);
        EXPECT_EQ(store().get_int("Car3"), 0);
        // The notice is for too little cash, so it stays shut when the price itself is unusable,
        // and the car stays locked.
        EXPECT_FALSE(up(screen().InsufficientCashPanel));
        EXPECT_FALSE(up(screen().Select_btn));
    }
}
