/*
 * Places single cars at chosen spots of a quiet level and checks how they drive, brake, leave
 * their lane's bounds and get removed. A car draws its ZSpeed on its first tick, so the tests run
 * a frame after placing it and only then write a pace of their own. Removal is followed through
 * handles taken beforehand, which turn false once the car is gone. The run's NumberOfCarsInTrafic
 * is checked alongside, since a car that leaves on its own must be taken off it.
 */
#include "engine/animation/AnimationController.hpp"
#include "support/TrafficFixture.hpp"

#include <cmath>
#include <string>

namespace {

class TrafficMovementTest : public traffic_testing::LevelTest {};

TEST_F(TrafficMovementTest, ThePaceIsTheSameAtEveryDisplayRate) {
    // ZSpeed 40 moves a car 0.4 m a tick of the rules: 24 m/s on any display.
    for (const double frame_time : {1.0 / 30, 1.0 / 60, 1.0 / 100, 1.0 / 144}) {
        SCOPED_TRACE(frame_time);
        start_quiet({{"mode", "one-way"}}, frame_time);
        // The loop below waits for the tick count to move, not for a display frame. At 144 frames
        // a second a frame may pass without a tick, and a ZSpeed written that early would be
        // overwritten by the draw.
        auto& car = place(1, 2.5f, 120);
        // Its pace is drawn on its first tick, which a fast display may not run at once.
        for (const auto ticks = world().time().frame_count; world().time().frame_count == ticks;) {
            frames(1);
        }
        movement(car).ZSpeed = 40;
        const float z0 = car.position().z;
        seconds(1);
        // 60 ticks of 0.4 m make 24 m. The tolerance is far below one tick's 0.4 m, so a single
        // tick too many or too few fails.
        EXPECT_NEAR(car.position().z - z0, 24.0f, 0.05f);
        EXPECT_FLOAT_EQ(car.position().x, 2.5f);
    }
}

TEST_F(TrafficMovementTest, APaceIsDrawnOnceForEachCarAndOncomingOnlyOnTheLeftOfATwoWayRoad) {
    for (const char* mode : {"one-way", "two-way"}) {
        start_quiet({{"mode", mode}});
        const bool two_way = std::string(mode) == "two-way";
        for (float x : {-7.5f, -2.5f, 2.5f, 7.5f}) {
            for (int i = 0; i < 10; ++i) {
                // Only the left half of a two-way road is oncoming: those cars are turned by 180
                // degrees and draw -49 to -35, the others 30 to 49.
                auto& car = place(i % 5, x, 100.0f + 15.0f * static_cast<float>(i),
                                  two_way && x < 0 ? 180.0f : 0.0f);
                frames(1);
                const int pace = movement(car).ZSpeed;
                if (two_way && x < 0) {
                    EXPECT_TRUE(pace >= -49 && pace <= -35) << mode << " " << x << " " << pace;
                } else {
                    EXPECT_TRUE(pace >= 30 && pace <= 49) << mode << " " << x << " " << pace;
                }
                frames(1);
                EXPECT_EQ(movement(car).ZSpeed, pace) << "drawn once";
                // Removed before the next one is placed, so that no car can affect the pace of
                // another.
                world().destroy(car);
            }
        }
    }
}

// The follower ends 6 slower than its leader along their own way, oncoming
// cars (negative paces) included: it never speeds up into the car ahead.
TEST_F(TrafficMovementTest, ACarDrivingIntoTheSlowDownVolumeAheadTradesPaceWithItsLeader) {
    const struct {
        const char* mode;
        float x;
        float along; // +1 away from the player, -1 towards
    } ways[] = {{"one-way", 2.5f, 1}, {"two-way", 2.5f, 1}, {"two-way", -2.5f, -1}};
    for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.mode) + " x " + std::to_string(way.x));
        start_quiet({{"mode", way.mode}});
        const float turn = way.along < 0 ? 180.0f : 0.0f;
        const float leader_z = way.along < 0 ? 400.0f : 150.0f;
        auto& leader = place(4, way.x, leader_z, turn); // a bus, 11.5 m long
        // The centres start 5.75 + 3.2 + 1.9 + 1.0 = 11.85 m apart, with the follower behind in
        // its own direction: at 138.15 for a leader at 150, at 411.85 for an oncoming one at 400.
        auto& follower = place(0, way.x, leader_z - way.along * (5.75f + 3.2f + 1.9f + 1.0f), turn);
        frames(1);
        const int sign = static_cast<int>(way.along);
        movement(leader).ZSpeed = 30 * sign;
        movement(follower).ZSpeed = 45 * sign;
        auto* lights = movement(follower).BrakeLights.get();
        ASSERT_NE(lights, nullptr);
        ASSERT_FALSE(lights->active_self());
        // The follower gains 45 - 30 = 15 in pace, which is 0.15 m a tick, so 60 frames close up
        // to 9 m. The loop ends on the frame of the exchange, and the brake light frames below
        // count from there.
        for (int i = 0; i < 60 && movement(follower).ZSpeed == 45 * sign; ++i) {
            frames(1);
        }
        EXPECT_EQ(movement(follower).ZSpeed, 27 * sign);
        EXPECT_EQ(movement(leader).ZSpeed, 33 * sign) << "exactly one exchange";
        EXPECT_TRUE(lights->active_self());
        EXPECT_FALSE(movement(leader).BrakeLights->active_self());
        // The lights are still on after 50 frames and off after 65, which brackets the second. The
        // paces are read again afterwards to show that no further exchange followed.
        frames(50);
        EXPECT_TRUE(lights->active_self());
        frames(15);
        EXPECT_FALSE(lights->active_self()) << "the brake lights go out after a second";
        EXPECT_EQ(movement(follower).ZSpeed, 27 * sign);
        EXPECT_EQ(movement(leader).ZSpeed, 33 * sign);
    }
}

TEST_F(TrafficMovementTest, ACarIsRemovedOnceMoreThan15MetresBehindThePlayerInAStraightLine) {
    start_quiet({{"mode", "one-way"}});
    // Zeroed before the cars are placed: three are counted in and one is taken off, which leaves
    // the 2 expected at the end.
    run().NumberOfCarsInTrafic = 0;
    auto& near_behind = place(1, 2.5f, -12);  // 12.3 m away
    auto& wide_behind = place(1, -7.5f, -14); // 15.9 m away, only 14 m along the road
    auto& beside = place(1, -7.5f, 0.5f);
    const auto near_handle = near_behind.handle();
    const auto wide_handle = wide_behind.handle();
    const auto beside_handle = beside.handle();
    frames(2);
    EXPECT_TRUE(near_handle);
    EXPECT_FALSE(wide_handle);
    EXPECT_TRUE(beside_handle);
    EXPECT_EQ(run().NumberOfCarsInTrafic, 2);
}

// A car is born the spawning distance (280 m) ahead: only once it has pulled
// more than 10 m beyond that away from a slower player does it go.
TEST_F(TrafficMovementTest, ACarTooFarAheadOfASlowPlayerIsRemovedButNotOneAheadOfAFastPlayer) {
    const struct {
        float speed;
        float ahead;
        bool kept;
    } cases[] = {{45, 292, false}, {60, 292, true}, {45, 280, true}, {0, 285, true}};
    // A pace of 40 sets the speed bound at 50 and the distance bound at 280 + 10 = 290 m. Only 45
    // at 292 m meets both: 60 is too fast, and 280 and 285 m are too near, even for a standing
    // player.
    for (const auto& c : cases) {
        start_quiet({{"mode", "one-way"}});
        auto& car = place(2, 2.5f, 200);
        frames(1);
        movement(car).ZSpeed = 40;
        // Placed relative to where the player is now, after the frame that drew the pace.
        car.set_position({2.5f, 0, player().position().z + c.ahead});
        run().NumberOfCarsInTrafic = 1;
        run()._speed = c.speed;
        const auto handle = car.handle();
        frames(2);
        EXPECT_EQ(static_cast<bool>(handle), c.kept) << "speed " << c.speed;
        EXPECT_EQ(run().NumberOfCarsInTrafic, c.kept ? 1 : 0);
    }
}

TEST_F(TrafficMovementTest, AnOncomingCarGoesOnlyOnceBehindThePlayerAndFarEnough) {
    start_quiet({{"mode", "two-way"}});
    // Starts 400 m ahead, well past the 290 m at which a car going the player's way would be
    // removed.
    auto& car = place(0, -2.5f, 400, 180);
    const auto handle = car.handle();
    frames(1);
    ASSERT_LT(movement(car).ZSpeed, 0);
    run()._speed = 20; // slower than any pace + 10
    glm::vec3 last = car.position();
    glm::vec3 player_at = player().position();
    int frames_run = 0;
    while (handle && frames_run < 1200) {
        // Both positions are taken before each frame, because the car may be gone after it. They
        // can therefore be one step short of the 15 m at which it goes, hence the bound of 14.
        last = handle->position();
        player_at = player().position();
        frames(1);
        ++frames_run;
    }
    ASSERT_FALSE(handle) << "removed in the end";
    EXPECT_LT(last.z, player_at.z) << "never while ahead, however far";
    EXPECT_GT(glm::distance(last, player_at), 14.0f);
}

TEST_F(TrafficMovementTest, OffTheRoadSidewaysTheResetAnimationPlays) {
    start_quiet({{"mode", "one-way"}});
    // 7.5 is the centre of the outermost lane and must still count as on the road, while 7.8 is
    // already off it.
    auto& inside = place(0, 7.5f, 100);
    auto& outside = place(0, 7.8f, 140);
    frames(1);
    auto* still = inside.get_component<engine::AnimationController>();
    auto* reset = outside.get_component<engine::AnimationController>();
    EXPECT_FALSE(still->enabled());
    EXPECT_TRUE(reset->enabled());
    EXPECT_EQ(reset->current_state(), "TrafficCar_reset");
}

TEST_F(TrafficMovementTest, TheRunsEndClearsTheTrafficWithoutTouchingTheCount) {
    start_quiet({{"mode", "one-way"}});
    const auto a = place(0, 2.5f, 100).handle();
    const auto b = place(3, -2.5f, 160).handle();
    // Read before the run ends. Cars cleared by the end of a run are not taken off the count,
    // unlike those removed for their distance.
    const int count = run().NumberOfCarsInTrafic;
    run().IsGameOver = true;
    frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(run().NumberOfCarsInTrafic, count);
}

} // namespace
