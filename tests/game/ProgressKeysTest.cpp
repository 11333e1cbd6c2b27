/*
 * Checks that seeding fills a store with first-run progress, flushes it once and leaves alone what
 * is already there. Two tests call the seeding twice on a memory store and compare values and
 * flush counts. The fixture tests then start real runs: one shows that the same seeding happens
 * without the menu, the other follows which flush takes a run's best score to disk.
 */
#include "game/core/ProgressKeys.hpp"

#include "game/core/RankPromotion.hpp"
#include "support/GameplayFixture.hpp"

using game::ProgressKeys;
using testing_support::GameplayFixture;

TEST(ProgressKeys, AFreshInstallIsSeededOnceAndFlushed) {
    engine::MemoryStore store;
    ProgressKeys::seed_first_run(store);
    EXPECT_EQ(store.flush_count(), 1);
    EXPECT_EQ(store.values().size(), ProgressKeys::all().size());
    EXPECT_EQ(store.get_int("Rank"), 1);
    EXPECT_EQ(store.get_int("NextRankPoints"), 500);
    EXPECT_EQ(store.get_int("Cash"), 200);
    EXPECT_EQ(store.get_int("Car1"), 1);
    EXPECT_EQ(store.get_int("Car4"), 0);
    EXPECT_EQ(store.get_int("LevelsUnlocked"), 1);
    // The volumes are floats; read as integers they would be lost.
    EXPECT_FLOAT_EQ(store.get_float("sound"), 0.5f);
    EXPECT_FLOAT_EQ(store.get_float("music"), 0.5f);
    EXPECT_TRUE(store.has_key("Map_Forrest"));
    EXPECT_TRUE(store.has_key(ProgressKeys::weather_key(8)));
    EXPECT_EQ(ProgressKeys::car_key(3), "Car4");

    store.set_int("Cash", 7);
    ProgressKeys::seed_first_run(store);
    EXPECT_EQ(store.get_int("Cash"), 7) << "\"Rank\" marks the seeding done";
    EXPECT_EQ(store.flush_count(), 1);
}

TEST(ProgressKeys, AMissingKeyComesBackAloneAndOnDisk) {
    for (const char* missing : {"LevelsUnlocked", "Rank", "Car1", "music"}) {
        SCOPED_TRACE(missing);
        engine::MemoryStore store;
        ProgressKeys::seed_first_run(store);
        store.set_int("Cash", 1234);
        store.set_int("Car3", 1);
        store.delete_key(missing);
        // Taken after the first seeding, so the check below counts just the flush that puts the
        // missing key back.
        const int flushes = store.flush_count();
        ProgressKeys::seed_first_run(store);
        const auto* key = ProgressKeys::find(missing);
        ASSERT_NE(key, nullptr);
        // std::visit rewraps whichever alternative first_run holds as a store value, so the
        // comparison covers the type as well as the number.
        EXPECT_EQ(store.values().at(missing),
                  engine::Store::Value(
                      std::visit([](auto v) { return engine::Store::Value(v); }, key->first_run)));
        EXPECT_EQ(store.get_int("Cash"), 1234);
        EXPECT_EQ(store.get_int("Car3"), 1);
        EXPECT_EQ(store.flush_count(), flushes + 1);
    }
}

class RunSeeding : public GameplayFixture {};

TEST_F(RunSeeding, ARunWithoutTheMenuStartsFromTheSameFirstRunProgress) {
    start();
    frames(1);
    EXPECT_EQ(store().get_int("Rank"), 1);
    EXPECT_EQ(store().get_int("XP"), 0);
    EXPECT_EQ(store().get_int("NextRankPoints"), 500);
    EXPECT_EQ(store().get_int("Cash"), 200);
    EXPECT_EQ(store().get_int("Car1"), 1);
    EXPECT_EQ(store().get_int("LevelsUnlocked"), 1);
    EXPECT_EQ(store().values().size(), ProgressKeys::all().size());
    EXPECT_EQ(store().flush_count(), 1);
}

TEST_F(RunSeeding, BestScoresAreLeftToTheStoresOwnFlush) {
    // Seeding ahead of the run leaves its start nothing to add, which keeps the flush count steady
    // until the run ends.
    start({{"mode", "one-way"}},
          [](platform::HeadlessPlatform& p) { ProgressKeys::seed_first_run(p.store()); });
    frames(2);
    // Held back so that only the run end's own writes happen.
    auto* results = run().GameOverScreen->get_component<game::RankPromotion>();
    ASSERT_NE(results, nullptr);
    results->set_enabled(false);
    const int flushes = store().flush_count();
    // Set before the crash, since the end of the run is what carries the score into "OW_HS".
    run().score = 50;
    hit_traffic(90);
    seconds(3.1);
    ASSERT_TRUE(run().IsGameOver);
    EXPECT_EQ(store().get_int("OW_HS"), 50);
    EXPECT_EQ(store().flush_count(), flushes) << "the best score is written unflushed";
    // Enabled again, the panel does its held-back work in the next frame, and its one flush also
    // covers the best score written earlier.
    results->set_enabled(true);
    frames(1);
    EXPECT_EQ(store().flush_count(), flushes + 1) << "the results panel flushes once";
}
