/*
 * Breaks the rules of a run on purpose and checks what InvariantChecker reports. begin() starts a
 * run with two cars and adds a new checker to the world, and its first frame gives the checker
 * values to compare later ones with. A test then changes the run and lets a frame pass, after
 * which breach() holds the first fault found, or an empty text when there is none.
 */
#include "game/diagnostics/InvariantChecker.hpp"

#include "../support/TrafficFixture.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using game::InvariantChecker;

class InvariantCheckerTest : public traffic_testing::LevelTest {
protected:
    // A run with its own spawner stopped and two cars placed ahead, watched.
    void begin() {
        start_quiet({{"mode", "one-way"}, {"control", "buttons"}});
        left = &place(1, -7.5f, 60);
        right = &place(1, 7.5f, 60);
        checker = std::make_shared<InvariantChecker>();
        world().add_system(checker);
        frames(1);
    }

    std::string breach() const { return checker->breach().value_or(""); }

    // Both cars moved beyond their deciding distance and their lane changes
    // switched on: each first run releases the token, and neither decides.
    void both_waiting() {
        for (auto* car : {left, right}) {
            car->set_position({car->position().x, 0.0f, player().position().z + 150.0f});
            lane_change(*car).set_enabled(true);
        }
        frames(1);
    }

    // A car made to slide as a decision would, its lane-changer already run.
    void slide(engine::GameObject& car) {
        // Writes turnvalue by its reflected name, so a car slides without waiting for traffic to
        // make it decide.
        auto& change = lane_change(car);
        ASSERT_TRUE(change.type().find_field("turnvalue")->write(change, 1.2f));
    }

    engine::GameObject* left = nullptr;
    engine::GameObject* right = nullptr;
    std::shared_ptr<InvariantChecker> checker;
};

TEST_F(InvariantCheckerTest, AQuietRunBreaksNothing) {
    begin();
    spawner().set_enabled(true);
    seconds(5);
    EXPECT_EQ(breach(), "");
    // Five seconds are some 300 frames; the count proves the checker ran, as an idle one would
    // report no breach either.
    EXPECT_GE(checker->ticks_checked(), 300u);
}

TEST_F(InvariantCheckerTest, EachBreachIsNamedWithItsValues) {
    struct Case {
        const char* what;
        std::function<void()> do_wrong;
        const char* named;
    };
    // The lambdas are built before begin(), while left and right are still null; capturing this
    // makes them read the pointers when called.
    const Case cases[] = {
        {"a car counted twice", [this] { run().NumberOfCarsInTrafic += 1; },
         "the live traffic count 3 differs from the 2 traffic cars alive"},
        {"a car gone uncounted", [this] { world().destroy(*left); },
         "the live traffic count 2 differs from the 1 traffic cars alive"},
        {"a count below zero", [this] { run().NumberOfCarsInTrafic = -1; },
         "the live traffic count -1 is outside 0..20 (2 cars alive)"},
        {"more traffic than the road holds", [this] { run().NumberOfCarsInTrafic = 21; },
         "the live traffic count 21 is outside 0..20"},
        {"two cars deciding on one token",
         [this] {
             // Both start in the same frame, after one release of the token.
             both_waiting();
             slide(*left);
             slide(*right);
         },
         "2 traffic cars took one lane-change token"},
        {"a change started while the token is held",
         [this] {
             // The frame between the two slides lets the left car take the token; the right one
             // then starts with nothing having released it.
             both_waiting();
             slide(*left);
             frames(1);
             slide(*right);
         },
         "a traffic car started a lane change while the token was held: Traffic"},
        {"the score going down", [this] { run().score -= 1000; }, "the score went down"},
        {"cash picked up and taken back", [this] { run().CashCollected -= 10; },
         "the cash collected went down from 0 to -10"},
        {"the player's cash spent during a run",
         [this] { platform->store().set_int("Cash", platform->store().get_int("Cash") - 1); },
         "the player's cash went down"},
        {"a car through the road",
         [this] { right->set_position(right->position() - glm::vec3(0, 3, 0)); },
         "fell below the road: y -3.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        ASSERT_EQ(breach(), "");
        c.do_wrong();
        // Taken after do_wrong(), which may run frames of its own; the breach has to carry the
        // number of the frame that follows.
        const auto frame = world().time().frame_count + 1;
        frames(1);
        EXPECT_NE(breach().find(c.named), std::string::npos) << breach();
        // rfind() from position 0 matches at the start only, so the frame number has to lead the
        // message.
        EXPECT_EQ(breach().rfind("frame " + std::to_string(frame) + ": ", 0), 0u) << breach();
    }
}

TEST_F(InvariantCheckerTest, CarsMaySlideTogetherWhenEachTookItsOwnToken) {
    begin();
    both_waiting();
    slide(*left);
    frames(1);
    // Another lane-changer's first run releases the token again.
    auto& third = place(1, 2.5f, 150);
    lane_change(third).set_enabled(true);
    frames(1);
    slide(*right);
    frames(1);
    // Without these two checks, the test would also pass if neither car slid.
    EXPECT_TRUE(lane_change(*left).is_changing());
    EXPECT_TRUE(lane_change(*right).is_changing());
    EXPECT_EQ(breach(), "");
}

TEST_F(InvariantCheckerTest, TheFirstBreachIsKeptAndANewRunStartsItsOwnTally) {
    begin();
    run().score = 500;
    frames(1);
    run().score = 400;
    frames(1);
    const std::string first = breach();
    ASSERT_NE(first.find("the score went down from 500.00 to 400.00"), std::string::npos) << first;
    // A second rule is broken, but the report must still be the drop from 500 to 400.
    run().NumberOfCarsInTrafic = 99;
    frames(1);
    EXPECT_EQ(breach(), first);

    begin();
    run().score = 500;
    frames(1);
    // The same checker watches on, so a tally carried over would take 500 to 0 for a falling
    // score.
    run().RestartGame(); // a fresh run scores from 0
    frames(3);
    EXPECT_EQ(breach(), "");
}

} // namespace
