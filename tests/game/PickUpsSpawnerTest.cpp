/*
 * Checks when the pickup spawner places its pickups, where they stand and when they go again. The
 * timed tests pin the car to one spot and let simulated seconds add up from the first frame, so
 * the expected counts follow from time alone. Placed pickups are read as handles from the
 * spawner's own list, and a handle tests false once its object is destroyed.
 */
#include "game/world/PickUpsSpawner.hpp"

#include "engine/core/Log.hpp"
#include "support/GameplayFixture.hpp"

#include <algorithm>

using testing_support::GameplayFixture;

class PickUps : public GameplayFixture {
protected:
    game::PickUpsSpawner& spawner() {
        return *platform->world().find_component<game::PickUpsSpawner>();
    }
    const std::vector<engine::Handle<engine::GameObject>>& placed() {
        return spawner().active_pickups();
    }
    // Keeps the car standing still, as a wreck does.
    void stand_still(double s) {
        // Adding 0.5 before the cast rounds to the nearest frame: 2.9 s is 174 frames, which plain
        // truncation could turn into 173.
        const auto frames_left = static_cast<long long>(s * 60 + 0.5);
        for (long long i = 0; i < frames_left; ++i) {
            // Both are set again before each frame, because the step itself lifts the speed from 0
            // and moves the car a little.
            car().set_position({2.5f, 0, 0});
            run()._speed = 0;
            frames(1);
        }
    }
};

TEST_F(PickUps, EveryTenSecondsFrom3sAhead200mEachRemoved30sLater) {
    start();
    frames(1);
    stand_still(2.9);
    EXPECT_TRUE(placed().empty());
    stand_still(0.2);
    ASSERT_EQ(placed().size(), 1u);
    const auto& first = *placed()[0];
    EXPECT_NEAR(first.position().z, 200.0f, 0.5f) << "the car creeps 0.25 m a frame";
    EXPECT_FLOAT_EQ(first.position().y, 1.0f);
    EXPECT_TRUE(first.compare_tag("Cash") || first.compare_tag("Boost"));
    EXPECT_EQ(first.layer(), 10);
    EXPECT_EQ(first.parent(), platform->world().find("Pickups"));
    stand_still(20);
    EXPECT_EQ(placed().size(), 3u) << "at 3, 13 and 23 s";
    stand_still(10);
    EXPECT_EQ(placed().size(), 3u) << "the first went at 33 s as the fourth came";
    // At 33.1 s the head of the list is the pickup placed at 13 s, so its 30 s end within the next
    // wait. The handle is copied because the list is about to lose this entry.
    auto oldest = placed()[0];
    stand_still(10);
    EXPECT_FALSE(oldest) << "removed oldest first";
    EXPECT_EQ(placed().size(), 3u);
}

TEST_F(PickUps, ACollectedPickupLeavesOnlyItsEntryForItsRemoval) {
    start();
    frames(1);
    stand_still(13.1);
    ASSERT_EQ(placed().size(), 2u);
    auto first = placed()[0];
    auto second = placed()[1];
    platform->world().destroy(*first); // collected
    stand_still(19.9);                 // 33 s: the first removal is due
    // Placements at 3, 13, 23 and 33 s make four entries, and one removal leaves three.
    EXPECT_EQ(placed().size(), 3u) << "the fourth came, the first entry went";
    EXPECT_TRUE(second) << "the removal of a collected pickup takes no other";
    stand_still(10);
    EXPECT_FALSE(second);
}

TEST_F(PickUps, SidewaysAcrossTheWholeRoadAndBothKinds) {
    start();
    frames(1);
    auto& s = spawner();
    float low = 0;
    float high = 0;
    int cash = 0;
    int boost = 0;
    // If the draws are even, 400 of them give about 200 of each kind and about 12 in each outer
    // half metre of the 17 m range, so the limits below leave ample room for chance.
    for (int i = 0; i < 400; ++i) {
        const float x = s.RandomXPosition();
        ASSERT_GE(x, -8.5f);
        ASSERT_LE(x, 8.5f);
        low = std::min(low, x);
        high = std::max(high, x);
        (s.RandomTemplateIndex() == 0 ? cash : boost) += 1;
    }
    EXPECT_LT(low, -8.0f) << "beyond the outer lane centre at -7.5";
    EXPECT_GT(high, 8.0f);
    EXPECT_GT(cash, 100);
    EXPECT_GT(boost, 100);
    ASSERT_EQ(s.Pickups.size(), 2u);
    // The index has to follow the current list size: with one template left, 1 would point past
    // the end.
    s.Pickups.resize(1);
    EXPECT_EQ(s.RandomTemplateIndex(), 0);
}

TEST_F(PickUps, NoneOnceTheRunIsOver) {
    start();
    frames(1);
    stand_still(3.1);
    ASSERT_EQ(placed().size(), 1u);
    run().IsGameOver = true;
    // This ends at 33.1 s, just after the pickup placed at 3 s is due to go.
    stand_still(30);
    EXPECT_TRUE(placed().empty()) << "none placed, and the scheduled removal still came";
}

TEST_F(PickUps, AMissingPlayerIsLoggedAndPlacesNothing) {
    start();
    auto& holder = platform->world().create_object("Lone Spawner");
    holder.set_active(false);
    auto& lone = holder.add_component<game::PickUpsSpawner>();
    lone.Pickups = spawner().Pickups;
    // The player is put back before anything is checked, so a failed expectation cannot leave the
    // run without its car.
    const auto player = run().Player;
    run().Player = {};
    engine::Log::instance().clear();
    lone.on_start();
    run().Player = player;
    const auto lines = engine::Log::instance().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const auto& line) { return line.text == "PLayerNot Available"; }));
    EXPECT_FALSE(lone.is_invoking("CheckForNewPickup"));
}
