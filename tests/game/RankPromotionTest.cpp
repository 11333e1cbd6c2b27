/*
 * Drives a one-way run to its crash with chosen counters and progress, then checks what the
 * results panel pays, stores and shows. The store gets the final cash, experience and rank at
 * once, while the rank bar replays the gain step by step from the old values. The later tests
 * offer a video for cash, once with an advert that loads and once with one that doesn't. The panel
 * is reached through a static pointer, so finish must have shown the results before results() is
 * used.
 */
#include "game/core/RankPromotion.hpp"

#include "engine/animation/PanelAnimator.hpp"
#include "support/GameplayFixture.hpp"

#include <cmath>
#include <string>

using testing_support::GameplayFixture;

class Results : public GameplayFixture {
protected:
    // Zero in every field is a run that earns nothing, so a test names just the counters it is
    // about.
    struct Run {
        float z = 0;
        int close_calls = 0;
        float top_speed = 0;
        float opposite = 0;
        int cash = 0;
        float score = 0;
    };
    struct Progress {
        int rank = 1;
        int xp = 0;
        int next = 500;
        int cash = 1000;
    };

    // A one-way run with these counters that crashes and shows its results.
    void finish(const Run& r, const Progress& p, engine::ScriptedAdProvider::Script ads = {}) {
        start({{"mode", "one-way"}}, [&](platform::HeadlessPlatform& h) {
            h.ads().set_script(ads);
            h.store().set_int("Rank", p.rank);
            h.store().set_int("XP", p.xp);
            h.store().set_int("NextRankPoints", p.next);
            h.store().set_int("Cash", p.cash);
        });
        frames(2);
        // Counted after the start has settled, so flushes from seeding the remaining keys are not
        // taken for the results' own.
        flushes_before_the_end = store().flush_count();
        // The counters are written over just before the crash, so the two frames already driven
        // add nothing to the expected sums.
        car().set_position({2.5f, 0, r.z});
        run().CloseOvertakes = r.close_calls;
        run().TouchingTopSpeed = r.top_speed;
        run().OppositeLane_Total = r.opposite;
        run().CashCollected = r.cash;
        run().score = r.score;
        hit_traffic(90);
        seconds(3.1);
        ASSERT_TRUE(run().IsGameOver);
        ASSERT_TRUE(game::RankPromotion::RP);
    }
    game::RankPromotion& results() { return *game::RankPromotion::RP; }
    std::string text(const engine::Handle<engine::Text>& label) { return label->text; }
    int flushes_before_the_end = 0;
};

TEST_F(Results, EarningsLinesAndATotalThatPaysTheBonusesAsOneSum) {
    finish(
        {.z = 1250, .close_calls = 12, .top_speed = 7.5f, .opposite = 3, .cash = 30, .score = 2400},
        {.rank = 2, .xp = 0, .next = 500, .cash = 1000});
    auto& r = results();
    EXPECT_EQ(text(r.CO_TotalCash), "120");
    EXPECT_EQ(text(r.HS_TotalCash), "37");
    EXPECT_EQ(text(r.OD_TotalCash), "13");
    EXPECT_EQ(text(r.CC_TotalCash), "30");
    EXPECT_EQ(text(r.TD_TotalCash), "250");
    EXPECT_EQ(text(r.Score_Value), "2400");
    EXPECT_FLOAT_EQ(r.RunXP, 195.0f);
    // Each line drops its own fraction, but the bonuses are summed before the total drops one. The
    // lines give 120 + 37 + 13 + 30 + 250 = 450, and the fractions cut from them make up the
    // missing 1.
    EXPECT_EQ(text(r.TotalEarnings_Value), "451") << "one more than the lines' 450";
    EXPECT_EQ(store().get_int("Cash"), 1451);
    EXPECT_EQ(store().get_int("XP"), 195);
    EXPECT_EQ(store().get_int("Rank"), 2);
    EXPECT_EQ(text(r.XPForNextLevel_VAlue), "305");
    EXPECT_EQ(store().flush_count(), flushes_before_the_end + 1) << "the results are saved at once";
}

TEST_F(Results, ARunWorthTwoRanksPromotesTwiceAndTheBarReplaysIt) {
    // Sixty close calls are worth 600 experience, so 480 becomes 1080. Rank 1 takes 500 and leaves
    // 580, rank 2 takes 550 and leaves 30. Rank 3 asks for 600, so 570 are still to go.
    finish({.close_calls = 60}, {.rank = 1, .xp = 480, .next = 500, .cash = 0});
    auto& r = results();
    EXPECT_EQ(store().get_int("XP"), 30);
    EXPECT_EQ(store().get_int("NextRankPoints"), 600);
    EXPECT_EQ(store().get_int("Rank"), 3);
    EXPECT_EQ(store().get_int("Cash"), 600);
    EXPECT_EQ(text(r.XPForNextLevel_VAlue), "570");
    EXPECT_EQ(text(r.Rank_Value), "1") << "the bar starts from the stored rank";
    EXPECT_FLOAT_EQ(r.Rank_FillAmount->fill_amount(), 480.0f / 500.0f);

    seconds(0.9);
    EXPECT_EQ(r.Temp_Rank, 1) << "the animation waits a second";
    seconds(3);
    EXPECT_EQ(r.Temp_Rank, 3);
    EXPECT_EQ(text(r.Rank_Value), "3");
    EXPECT_EQ(r.Temp_NextRankPoints, 600);
    // The bar moves in steps of 15 and starts from 0 after a promotion. At 30 it is not yet past
    // the goal, so it takes one more step to 45; the stored experience stays 30.
    EXPECT_FLOAT_EQ(field<float>(r, "Ti"), 45.0f) << "stops on the first step past 30";
    EXPECT_FLOAT_EQ(r.Rank_FillAmount->fill_amount(), 45.0f / 600.0f);
    seconds(1);
    EXPECT_FLOAT_EQ(field<float>(r, "Ti"), 45.0f) << "idle once finished";
}

TEST_F(Results, ARunWithoutExperienceLeavesTheRankAlone) {
    finish({}, {.rank = 4, .xp = 100, .next = 650, .cash = 5});
    auto& r = results();
    EXPECT_EQ(store().get_int("Rank"), 4);
    EXPECT_EQ(store().get_int("XP"), 100);
    EXPECT_EQ(store().get_int("NextRankPoints"), 650);
    EXPECT_EQ(text(r.Rank_Value), "4");
    seconds(2);
    // The step comes before the check for the goal, so even a run that earned nothing moves the
    // bar from 100 to 115.
    EXPECT_FLOAT_EQ(field<float>(r, "Ti"), 115.0f) << "one step, then finished";
    EXPECT_EQ(r.Temp_Rank, 4);
}

// A damaged "NextRankPoints" of 0 or less stands for what the rank calls for
// (500 at rank 1, 50 more a rank): the bar stays a finite fill from 0 to 1.
TEST_F(Results, ADamagedNextRankPointsNeverGivesAnEndlessFill) {
    // The first case has rank 3, which calls for 500 + 2 * 50 = 600; 100 experience plus 200 from
    // twenty close calls stays below that. The last one has rank 0, which is brought to 1 and its
    // 500.
    const struct {
        int rank;
        int xp;
        int next;
        int close_calls;
        int rank_after;
        int xp_after;
        int next_after;
    } cases[] = {
        {3, 100, 0, 20, 3, 300, 600}, {3, 100, -250, 20, 3, 300, 600},
        {1, 480, 0, 60, 3, 30, 600},  {2, 0, -2147483647, 0, 2, 0, 550},
        {0, 0, 0, 10, 1, 100, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + " next " + std::to_string(c.next));
        finish({.close_calls = c.close_calls}, {.rank = c.rank, .xp = c.xp, .next = c.next});
        EXPECT_EQ(store().get_int("Rank"), c.rank_after);
        EXPECT_EQ(store().get_int("XP"), c.xp_after);
        EXPECT_EQ(store().get_int("NextRankPoints"), c.next_after);
        // Fetched anew for each case, since finish starts another run with a results panel of its
        // own.
        auto& r = results();
        // 100 steps of 3 frames are 300 frames, or five seconds at 60 a second, which covers the
        // one-second wait and the bar's movement after it.
        for (int step = 0; step < 5 * 20; ++step) {
            const float fill = r.Rank_FillAmount->fill_amount();
            ASSERT_TRUE(std::isfinite(fill)) << "step " << step;
            ASSERT_GE(fill, 0.0f) << "step " << step;
            ASSERT_LE(fill, 1.0f) << "step " << step;
            frames(3);
        }
    }
}

TEST_F(Results, AVideoForCashAddsFiveHundredOnceAndDisablesTheButton) {
    finish({.z = 1000}, {.cash = 0});
    deliver_ads(); // initialised and loaded
    auto& r = results();
    // Read after the results have paid the run's 200, so the 500 checked below is the video's
    // share alone.
    const int cash = store().get_int("Cash");
    ASSERT_EQ(text(r.TotalEarnings_Value), "200");
    EXPECT_TRUE(r.Get1000Cash_btn->interactable);
    r.Get1000Cash_btn->click();
    EXPECT_FALSE(r.Get1000Cash_btn->interactable);
    EXPECT_EQ(platform->analytics().events().back().name, "GameOver__RewadedVideo");
    EXPECT_EQ(platform->ads().show_calls(), 1);
    deliver_ads();
    EXPECT_EQ(store().get_int("Cash"), cash + 500);
    EXPECT_EQ(text(r.TotalEarnings_Value), "700");
    EXPECT_FALSE(r.Get1000Cash_btn->interactable);
}

TEST_F(Results, NoVideoOpensTheNotAvailablePanelUntilItIsClosed) {
    finish({}, {}, {.load_succeeds = false});
    deliver_ads(); // initialised, failed to load
    auto& r = results();
    // Counted after the failed load, so one more unit proves that the request below asked for
    // another advert.
    const auto units = platform->ads().created_units().size();
    r.WatchVideofor500();
    EXPECT_EQ(platform->ads().show_calls(), 0);
    EXPECT_EQ(platform->ads().created_units().size(), units + 1) << "a new request";
    EXPECT_TRUE(r.AdNot_Panel->active_in_hierarchy());
    // The two flags swap: the notice hides the results while it is open, and closing it brings
    // them back.
    auto& animator = *run().MyGamePlayAnimator;
    EXPECT_TRUE(animator.get_bool("AdNotAvailablePannel"));
    EXPECT_FALSE(animator.get_bool("GameOverPannel"));
    auto* close = r.AdNot_Panel->find_child("Close");
    ASSERT_NE(close, nullptr);
    close->get_component<engine::Button>()->click();
    // The closed panel stays active until its animation has run out, so its state is read half a
    // second later.
    seconds(0.5);
    EXPECT_FALSE(r.AdNot_Panel->active_in_hierarchy());
    EXPECT_TRUE(animator.get_bool("GameOverPannel"));
    EXPECT_TRUE(run().GameOverScreen->active_in_hierarchy());
    EXPECT_FALSE(r.Get1000Cash_btn->interactable) << "one request per results screen";
}
