/*
 * Brings the player's car into contact with traffic, fences, pickups and gates, and checks what
 * each contact changes in the run. Every test starts a run and steps two frames, then either hits
 * a traffic car through the fixture or lays a trigger volume over the car. A volume takes effect
 * when the next frame is stepped, so nothing is read before that. Results come from the game
 * manager, the touched object and the pop-up stack, and looped cases call start() again so that no
 * case inherits lives, speed or pop-ups from the one before.
 */
#include "engine/animation/AnimationController.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/vehicle/PlayerMovement.hpp"
#include "support/GameplayFixture.hpp"

#include <algorithm>

using testing_support::GameplayFixture;

class PlayerContacts : public GameplayFixture {
protected:
    // A pickup-like trigger volume with the given tag where the car is.
    engine::GameObject& volume_on_car(const char* tag) {
        auto& object = platform->world().create_object(std::string(tag) + " Volume");
        object.set_tag(tag);
        // Centred 1 m up, the 2 m cube reaches from the height of the car's origin to 2 m above
        // it.
        object.set_position(car().position() + glm::vec3(0, 1, 0));
        object.add_component<engine::BoxCollider>(glm::vec3(2.0f), glm::vec3(0.0f), true);
        return object;
    }
    game::PopUpStack& popups() { return *car().get_component<game::PlayerMovement>()->PopUps; }
};

TEST_F(PlayerContacts, BumpOrCrashBySpeedAndByTheSideOfATwoWayRoad) {
    struct Case {
        const char* mode;
        float speed;
        float x;
        bool crash;
    };
    // One-way, speed alone decides: 80 still bumps and 80.1 crashes. Two-way, an x below 0 crashes
    // even at 50, while x 0.0 itself only bumps. The last case shows that a negative x does not
    // matter on a one-way road.
    const Case cases[] = {
        {"one-way", 80.0f, 2.5f, false},  {"one-way", 80.1f, 2.5f, true},
        {"two-way", 50.0f, -0.1f, true},  {"two-way", 50.0f, 0.0f, false},
        {"one-way", 50.0f, -5.0f, false},
    };
    for (const auto& c : cases) {
        start({{"mode", c.mode}});
        frames(2);
        auto& traffic = hit_traffic(c.speed, c.x);
        const std::string what =
            std::string(c.mode) + " at " + std::to_string(c.speed) + ", x " + std::to_string(c.x);
        EXPECT_EQ(run().LevelFailed, c.crash ? 1 : 0) << what;
        EXPECT_EQ(run().PlayerLives, c.crash ? 1 : 2) << what;
        EXPECT_EQ(game::cameraMovement::lookToPlayer, c.crash) << what;
        // A crash switches off both the movement and the collider, so the wreck stays where it is
        // and takes no second hit. After a bump both stay on and the car drives on.
        EXPECT_EQ(traffic.get_component<game::TrafficMovement>()->enabled(), !c.crash) << what;
        EXPECT_EQ(traffic.get_component<engine::BoxCollider>()->enabled(), !c.crash) << what;
        EXPECT_EQ(field<bool>(*car().get_component<game::PlayerMovement>(), "canGoForward"),
                  !c.crash)
            << what;
        // Bumped at 80, the car should read 69.95. The margin of 0.06 also admits 70, the value
        // before any coasting.
        if (!c.crash) {
            // The car coasts 0.05 in the frame after the bump.
            EXPECT_NEAR(run()._speed, c.speed - 10 - 0.05f, 0.06f) << what;
            auto* reset = traffic.get_component<engine::AnimationController>();
            EXPECT_TRUE(reset && reset->enabled() && reset->is_in_state("TrafficCar_reset"))
                << what;
        }
    }
}

// A bump shoves the traffic car ahead, clear of the player's nose: the
// player, still faster, may bump it again, but never drives on through it.
TEST_F(PlayerContacts, ABumpNeverLetsTheCarPassThroughTheCarItHit) {
    // Each pace lies below the speed left after the first bump, such as 60 - 10 = 50 against 45 in
    // the second case, so the player closes in again and the contact repeats.
    const struct {
        float speed;
        float x;
        int pace;
    } cases[] = {{80, 2.5f, 30}, {60, 2.5f, 45}, {45, 3.4f, 30}, {80, 1.6f, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " at x " + std::to_string(c.x));
        start({{"mode", "one-way"}});
        frames(2);
        auto& traffic = hit_traffic(c.speed, c.x);
        ASSERT_EQ(run().LevelFailed, 0) << "a bump";
        traffic.get_component<game::TrafficMovement>()->ZSpeed = c.pace;
        const auto handle = traffic.handle();
        auto* own = car().get_component<engine::BoxCollider>();
        auto* other = traffic.get_component<engine::BoxCollider>();
        // With both boxes centred on their cars, the nose touches the tail when the centres are
        // this far apart. That makes reach - gap the depth of the overlap, negative while there is
        // still room between the cars.
        const float reach = own->size().z / 2 + other->size().z / 2;
        float deepest = -1e9f;
        // The handle is tested before every round because a stepped frame may remove the traffic
        // car. The positions are read before stepping for the same reason: afterwards the
        // reference may no longer be valid.
        for (int frame = 0; frame < 180 && handle; ++frame) {
            const float gap = traffic.position().z - car().position().z;
            ASSERT_GT(gap, 0.0f) << "frame " << frame << ": the car came out ahead";
            deepest = std::max(deepest, reach - gap);
            frames(1);
        }
        // What one frame of closing in brings before the next bump.
        EXPECT_LT(deepest, 1.0f) << "the cars overlap by " << deepest << " m";
        EXPECT_LE(run()._speed, c.speed - 10) << "each touch is a bump of its own";
    }
}

// A revived car is back on the road, not hovering over it where the fences
// cannot reach it: sliding into either fence scrapes again.
TEST_F(PlayerContacts, AfterAReviveTheCarIsOnTheRoadAndTheFencesStopItAgain) {
    // Each steering toggle is paired, through member pointers, with the flag that its fence
    // clears, so both sides run through exactly the same steps.
    const struct {
        void (game::GameManager::*steer)(bool);
        bool game::GameManager::*free;
    } fences[] = {{&game::GameManager::ToggleRight, &game::GameManager::CanGoRight},
                  {&game::GameManager::ToggleLeft, &game::GameManager::CanGoLeft}};
    for (const auto& fence : fences) {
        start({{"mode", "free-ride"}, {"control", "buttons"}});
        frames(2);
        // The height is taken before the crash, as the measure for where the revive has to put the
        // car.
        const float road = car().position().y;
        hit_traffic(120);
        // Revive() is called only once the offer is open, which takes about three seconds from the
        // crash.
        seconds(3.1);
        ASSERT_TRUE(field<bool>(run(), "offerOpen"));
        run().Revive();
        frames(2);
        ASSERT_EQ(run().LevelFailed, 0);
        EXPECT_FLOAT_EQ(car().position().y, road);
        (run().*fence.steer)(true);
        // The limit of 400 frames, between six and seven seconds, turns a fence that is never
        // reached into a failed check instead of an endless loop.
        for (int i = 0; i < 400 && run().*fence.free; ++i) {
            frames(1);
        }
        EXPECT_FALSE(run().*fence.free) << "the fence was never touched";
        EXPECT_LT(std::abs(car().position().x), 9.0f) << "stopped before leaving the road";
    }
}

TEST_F(PlayerContacts, ACrashedCarIsRemovedASecondLaterEvenWhenThePlayerPauses) {
    start({{"mode", "mission"}, {"mission-type", "timer"}, {"timer", "60"}});
    frames(2);
    auto wreck = hit_traffic(100).handle();
    const int traffic = run().NumberOfCarsInTrafic;
    const float z = wreck->position().z;
    frames(15); // the run goes on after 0.2 s
    run().PauseGame(true);
    // The 15 frames above are 0.25 s, so this wait ends at about 0.75 s and the next one at about
    // 1.25 s, on either side of the removal at 1 s. The pause falls between the crash and the
    // removal and must not hold it up.
    seconds(0.5);
    ASSERT_TRUE(wreck);
    EXPECT_FLOAT_EQ(wreck->position().z, z) << "a crashed car stands where it was hit";
    EXPECT_EQ(run().NumberOfCarsInTrafic, traffic);
    seconds(0.5);
    EXPECT_FALSE(wreck);
    // The count goes down with the removal and not with the crash, which is why it was still
    // unchanged half a second earlier.
    EXPECT_EQ(run().NumberOfCarsInTrafic, traffic - 1);
}

TEST_F(PlayerContacts, CashAndBoostPickupsCountOnceAndTheTankStopsAt100) {
    struct Case {
        const char* tag;
        float tank;
        int cash;
        float tank_after;
        const char* shown;
    };
    // A boost adds up to 20 but stops at 100, and the pop-up names what was really added: from 85
    // that is 15, from 75 the full 20. With a full tank nothing is added, yet the pickup is used
    // up all the same.
    for (const Case c :
         {Case{"Cash", 50, 10, 50, "+10 CASH"}, Case{"Boost", 85, 0, 100, "+15 NOS"},
          Case{"Boost", 75, 0, 95, "+20 NOS"}, Case{"Boost", 100, 0, 100, "NOS FULL"}}) {
        start();
        frames(2);
        // A second volume on the car: both report the same pickup in one step.
        auto& extra = platform->world().create_object("Extra Volume", &car());
        extra.add_component<engine::BoxCollider>(glm::vec3(3.0f), glm::vec3(0.0f), true);
        run()._speed = 25;
        run().NOS_Available = c.tank;
        auto pickup = volume_on_car(c.tag).handle();
        frames(1);
        EXPECT_EQ(run().CashCollected, c.cash) << c.tag << " " << c.tank;
        EXPECT_FLOAT_EQ(run().NOS_Available, c.tank_after) << c.tag << " " << c.tank;
        EXPECT_FALSE(pickup) << "a pickup is used up";
        EXPECT_EQ(popups().shown_texts(), std::vector<std::string>{c.shown})
            << c.tag << " " << c.tank;
    }
}

TEST_F(PlayerContacts, CheckpointShowsAPopUpCopyForFourSecondsAndItsOriginalNever) {
    start({{"mode", "mission"},
           {"mission-type", "checkpoint"},
           {"checkpoints", "1000"},
           {"target-km", "2"},
           {"time-increment", "10"},
           {"timer", "60"}});
    frames(2);
    auto& original = *car().get_component<game::PlayerMovement>()->CheckPointPopUp;
    auto& gate = volume_on_car("CheckPoint");
    frames(1);
    // The first touch switches off the gate's collider while the gate object stays in the world.
    // The index is read again at the end to show that it did not count twice.
    EXPECT_FALSE(gate.get_component<engine::BoxCollider>()->enabled());
    ASSERT_EQ(popups().shown().size(), 1u);
    auto copy = popups().shown().front()->handle();
    EXPECT_EQ(popups().shown_texts(), std::vector<std::string>{"+10s"});
    EXPECT_TRUE(copy->active_in_hierarchy());
    EXPECT_TRUE(copy->get_component<engine::AnimationController>()->is_in_state("PopUp"));
    const glm::vec2 at = original.get_component<engine::RectTransform>()->screen_position();
    EXPECT_EQ(copy->parent()->get_component<engine::RectTransform>()->screen_position(), at)
        << "placed where the original stands (the copy rises from there)";
    EXPECT_EQ(field<int>(run(), "CheckPointIndex"), 1);
    // The two waits end at 3.9 s and 4.1 s, so the removal at four seconds is caught from both
    // sides with a few frames to spare.
    seconds(3.9);
    EXPECT_TRUE(copy);
    seconds(0.2);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(original.active_in_hierarchy()) << "the original +10s is never on screen";
    EXPECT_EQ(field<int>(run(), "CheckPointIndex"), 1) << "the gate counted once";
}

TEST_F(PlayerContacts, TheFinishLineCompletesTheMission) {
    start({{"mode", "mission"},
           {"mission-type", "checkpoint"},
           {"checkpoints", "1000"},
           {"target-km", "2"},
           {"timer", "60"}});
    frames(2);
    volume_on_car("FinishPoint");
    frames(1);
    // LevelFailed becomes 1 for a finished mission as well as for a crash, so on its own it only
    // says that the drive has ended. MissionCompleted tells the two apart.
    EXPECT_EQ(run().LevelFailed, 1);
    EXPECT_TRUE(session().MissionCompleted);
    seconds(0.3);
    EXPECT_TRUE(run().IsGameOver);
    EXPECT_EQ(run().GameOverStatus->text, "Mission Completed");
}
