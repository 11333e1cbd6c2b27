/*
 * Drives ChangeLane in a running level and checks when a car may change lane, which way it goes
 * and how it finishes. An enabled car runs its set-up on its first frame, which also clears the
 * static takeTurn token. It then waits until the token is free and NoNearTraffic agrees, takes the
 * token, picks a direction and target, and slides until it reaches the target and switches itself
 * off. The token is shared by all cars, so the order in which tests enable cars and step frames
 * decides the outcome.
 */
#include "engine/animation/AnimationController.hpp"
#include "support/TrafficFixture.hpp"

#include <cmath>
#include <string>

namespace {

using game::ChangeLane;

class ChangeLaneTest : public traffic_testing::LevelTest {
protected:
    void SetUp() override { start_quiet({{"mode", "one-way"}}); }

    // A car whose lane change is switched on, as the spawner or the horn does.
    engine::GameObject& changer(float x, float ahead, int kind = 1) {
        auto& car = place(kind, x, ahead);
        lane_change(car).set_enabled(true);
        return car;
    }
    static std::string direction(engine::GameObject& car) {
        return field<std::string>(lane_change(car), "turnDirection");
    }
    static std::string indicator(engine::GameObject& car) {
        return lane_change(car).IndicatorAnimator->current_state();
    }
    // Keeps cars side by side whatever paces they drew.
    static void same_pace(std::initializer_list<engine::GameObject*> cars) {
        // Called after the first frame in each test. Cars at different paces would drift apart
        // along the road and change the distances that decide whether a neighbour blocks.
        for (auto* car : cars) {
            movement(*car).ZSpeed = 40;
        }
    }
    // Degrees to the right of straight ahead.
    static float heading(const engine::GameObject& car) {
        const glm::vec3 f = car.forward();
        // With x first, straight ahead (0, 0, 1) gives 0 and full right (1, 0, 0) gives 90, so a
        // turn to the left is negative.
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // Runs until the car's change has finished, at most n frames.
    void finish(engine::GameObject& car, int n = 400) {
        // Running out of frames is not reported here; the callers notice it from the car's
        // position or its enabled flag.
        for (int i = 0; i < n && lane_change(car).enabled(); ++i) {
            frames(1);
        }
    }
};

TEST_F(ChangeLaneTest, TheOuterLanesChangeInwardsWithIndicatorsAndEndStraightInTheNextLane) {
    const struct {
        float from;
        const char* way;
        const char* blink;
        float to;
        float yaw_sign;
    } cases[] = {{-7.5f, "right", "RightTurn", -2.5f, 1}, {7.5f, "left", "LeftTurn", 2.5f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        auto& car = changer(c.from, 40);
        frames(1);
        same_pace({&car});
        EXPECT_EQ(direction(car), c.way);
        frames(10);
        EXPECT_EQ(indicator(car), c.blink);
        // The angle differs from car to car within 4 to 7 degrees, so the heading is compared with
        // this car's own value, signed by the side it turns to.
        const float turn = field<float>(lane_change(car), "turn_Rotation");
        EXPECT_TRUE(turn >= 4 && turn <= 7);
        EXPECT_NEAR(heading(car), c.yaw_sign * turn, 1e-3f);
        EXPECT_NE(car.position().x, c.from);
        finish(car);
        EXPECT_FALSE(lane_change(car).enabled());
        EXPECT_EQ(indicator(car), "NoTurn");
        EXPECT_NEAR(heading(car), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(field<float>(lane_change(car), "turnvalue"), 0.0f);
        EXPECT_NEAR(car.position().x, c.to, 0.06f) << "within one frame's slide of the lane";
        world().destroy(car);
        frames(1);
    }
}

TEST_F(ChangeLaneTest, AnInnerLaneChangesEitherWayAboutEvenly) {
    // The distance keeps the car from deciding by itself, so each direction below comes from a
    // direct call. The frame that follows runs the set-up first, which records the lane that
    // targets are worked out from.
    auto& car = place(1, 2.5f, 250);
    lane_change(car).set_enabled(true);
    frames(1);
    int left = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string way = lane_change(car).GetTurnDirection();
        const float target = field<float>(lane_change(car), "Target_XPosition");
        if (way == "left") {
            ++left;
            EXPECT_FLOAT_EQ(target, -2.5f);
        } else {
            EXPECT_EQ(way, "right");
            EXPECT_FLOAT_EQ(target, 7.5f);
        }
    }
    // An even choice over 400 calls gives 200 on average with a standard deviation of 10, so these
    // bounds lie five deviations out and chance will hardly ever break them.
    EXPECT_GT(left, 150);
    EXPECT_LT(left, 250);
}

TEST_F(ChangeLaneTest, OnlyACarInANeighbouringLaneWithin20MetresAlongTheRoadBlocks) {
    auto& car = place(1, 2.5f, 250); // too far ahead to decide on its own
    lane_change(car).set_enabled(true);
    frames(1);
    // The blocking band runs from 1.5 to 9 m across, both ends included, and up to 20 m along. A
    // car at 7.5 is 5 m across and blocks, while one at -7.5 is 10 m across and does not.
    const struct {
        float x;
        float along;
        bool free;
    } neighbours[] = {
        {2.5f, 10, true},    // same lane
        {-7.5f, 0, true},    // two lanes away
        {7.5f, 10, false},   // next lane, ahead
        {-2.5f, -10, false}, // next lane, behind
        {7.5f, 19.95f, false}, {7.5f, 20.05f, true},
        {1.1f, 5, true},   // 1.4 m across: in this car's lane
        {1.0f, 5, false},  // 1.5 m across
        {11.5f, 5, false}, // 9 m across
        {-6.6f, 5, true},  // 9.1 m across
    };
    for (const auto& n : neighbours) {
        auto& other = place(0, n.x, 0);
        // Set relative to the tested car, which drives on with every frame. No frame runs before
        // the check, so the offset is exact.
        other.set_position({n.x, 0, car.position().z + n.along});
        EXPECT_EQ(lane_change(car).NoNearTraffic(), n.free) << n.x << " " << n.along;
        world().destroy(other);
        frames(1);
    }
}

TEST_F(ChangeLaneTest, ABlockedChangeWaitsUntilTheNeighbourIs20MetresAway) {
    auto& car = changer(2.5f, 40);
    // It stands 10 m ahead in the right-hand lane only, yet it holds back a change to the free
    // left lane as well, because the check looks at both sides before a direction is picked.
    auto& neighbour = place(0, 7.5f, 50);
    frames(1);
    same_pace({&car, &neighbour});
    frames(30);
    EXPECT_EQ(direction(car), "");
    EXPECT_FALSE(ChangeLane::takeTurn);
    neighbour.set_position({7.5f, 0, car.position().z + 21});
    frames(1);
    // From an inner lane either way is allowed, so the test only asks that some direction was
    // chosen.
    EXPECT_NE(direction(car), "");
    EXPECT_TRUE(ChangeLane::takeTurn);
}

TEST_F(ChangeLaneTest, TheTokenLetsOneCarChangeAndTheNextChangerOnlyOnceItFirstRuns) {
    auto& first = changer(-7.5f, 40);
    frames(1);
    same_pace({&first});
    ASSERT_EQ(direction(first), "right");
    // The two cars are 15 m apart across the road, and still 10 m once the first has finished,
    // both outside the 9 m band. Only the token can hold the second one back.
    auto& second = changer(7.5f, 30);
    frames(1);
    same_pace({&second});
    // The second one's set-up freed the token, but the first, still changing,
    // took it again in the same frame.
    EXPECT_EQ(direction(second), "");
    EXPECT_TRUE(ChangeLane::takeTurn);
    finish(first);
    EXPECT_NEAR(first.position().x, -2.5f, 0.06f);
    frames(60);
    EXPECT_EQ(direction(second), "") << "finishing does not give the token back";
    EXPECT_FLOAT_EQ(second.position().x, 7.5f);

    // Too far ahead to decide for itself, so this car adds only its set-up, which clears the token
    // for the second one to take.
    auto& third = changer(-7.5f, 200);
    frames(1);
    EXPECT_EQ(direction(second), "left") << "a new changer's set-up frees the token";
    finish(second);
    EXPECT_NEAR(second.position().x, 2.5f, 0.06f);
    EXPECT_EQ(direction(third), "");
}

TEST_F(ChangeLaneTest, AResetMidChangeLeavesTheCarSlidingUntilSomeCarDecidesAgain) {
    auto& car = changer(-7.5f, 40);
    frames(1);
    same_pace({&car});
    frames(20);
    ASSERT_EQ(indicator(car), "RightTurn");
    // A car kept beside it stops it from deciding again.
    auto& blocker = place(0, 0, 0);
    // 5 m across and level along the road is inside the blocking band. It has to be repeated
    // before every frame because the car both slides and drives on.
    auto keep_beside = [&] { blocker.set_position({car.position().x + 5, 0, car.position().z}); };
    keep_beside();
    // Its set-up clears the token, and at this distance it does not take it. The sliding car
    // cannot retake it while blocked, so the token stays free.
    auto& later = changer(7.5f, 200);
    frames(1);
    EXPECT_FALSE(ChangeLane::takeTurn);
    for (int i = 0; i < 150; ++i) {
        keep_beside();
        frames(1);
    }
    EXPECT_TRUE(lane_change(car).enabled());
    // The target is -2.5, so being beyond -2.0 shows that arrival is not tested while the car is
    // without the token.
    EXPECT_GT(car.position().x, -2.0f) << "slides past its lane without looking";
    EXPECT_EQ(indicator(car), "RightTurn");

    world().destroy(blocker);
    frames(2);
    EXPECT_TRUE(ChangeLane::takeTurn) << "it decided again, from where it first ran";
    // Worked out from the stored start of -7.5 and not from where the car is now, which is why the
    // target now lies behind it.
    EXPECT_FLOAT_EQ(field<float>(lane_change(car), "Target_XPosition"), -2.5f);
    EXPECT_FALSE(lane_change(car).enabled()) << "already past the target, so done";
    EXPECT_EQ(direction(later), "");
}

TEST_F(ChangeLaneTest, EnabledAgainAfterFinishingItKeepsItsFirstRunValues) {
    auto& car = changer(-7.5f, 40);
    frames(1);
    same_pace({&car});
    const float turn = field<float>(lane_change(car), "turn_Rotation");
    const int threshold = field<int>(lane_change(car), "PlayerDistanceThreshold");
    EXPECT_TRUE(threshold >= 80 && threshold <= 99);
    finish(car);
    // Finishing leaves the token taken and enabling again does not repeat the set-up, so without
    // this line the car would wait and never decide.
    ChangeLane::takeTurn = false;
    lane_change(car).set_enabled(true);
    frames(1);
    // One frame does it all: the car decides from the stored -7.5, gets -2.5 as its target again,
    // finds itself there, and switches off still holding the token.
    EXPECT_FLOAT_EQ(field<float>(lane_change(car), "Current_XPosition"), -7.5f);
    EXPECT_FLOAT_EQ(field<float>(lane_change(car), "turn_Rotation"), turn);
    EXPECT_EQ(field<int>(lane_change(car), "PlayerDistanceThreshold"), threshold);
    EXPECT_FALSE(lane_change(car).enabled()) << "its old target is already reached";
    EXPECT_TRUE(ChangeLane::takeTurn);
}

} // namespace
