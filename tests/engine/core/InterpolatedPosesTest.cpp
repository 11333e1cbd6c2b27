/*
 * Checks how objects are drawn between two fixed ticks. While an InterpolatedPoses lives, objects
 * stand at a blend of their last two tick poses, and when it is destroyed they are back at the
 * exact tick pose. The tests cover the blend itself, the changes that must not be blended, the
 * rule that tells a jump from motion, and the pose remembered from the start of a tick.
 * World::run_frame turns elapsed time into whole ticks and leaves a fraction, which serves as the
 * blend weight, while World::step runs a single tick.
 */
#include "engine/core/InterpolatedPoses.hpp"

#include "engine/core/World.hpp"

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <optional>

using engine::GameObject;
using engine::InterpolatedPoses;
using engine::World;

namespace {

// Moves its object by a set amount every tick.
struct Mover : engine::Component {
    ENGINE_COMPONENT(Mover)
    glm::vec3 step{0.0f};
    void on_update() override { game_object().translate(step); }
};

void expect_near(const glm::vec3& seen, const glm::vec3& expected) {
    EXPECT_NEAR(seen.x, expected.x, 1e-5f);
    EXPECT_NEAR(seen.y, expected.y, 1e-5f);
    EXPECT_NEAR(seen.z, expected.z, 1e-5f);
}

} // namespace

TEST(InterpolatedPoses, ADrawStandsBetweenTheLastTwoTicksAndGivesThePosesBack) {
    World world;
    auto& car = world.create_object("car");
    car.add_component<Mover>().step = {0, 0, 1};
    auto& wheel = world.create_object("wheel", &car);
    wheel.set_local_position({1, 0, 0});
    world.run_frame(1.0 / 60); // the car at z 1, from z 0
    // 0.025 s is one and a half ticks of a sixtieth. The blend therefore runs from z 1 to z 2 at
    // weight 0.5, which is z 1.5.
    world.run_frame(0.025);    // one tick more (z 2) and half of the next owed
    ASSERT_NEAR(world.tick_clock().fraction(), 0.5f, 1e-4f);
    {
        const InterpolatedPoses blended(world, world.tick_clock().fraction());
        expect_near(car.position(), {0, 0, 1.5f});
        expect_near(wheel.position(), {1, 0, 1.5f}); // a child rides with its parent
    }
    // Compared exactly and not nearly: an error left by each draw would add up in the simulation.
    EXPECT_EQ(car.position(), glm::vec3(0, 0, 2)) << "exactly the tick's pose again";
    EXPECT_EQ(wheel.local_position(), glm::vec3(1, 0, 0));
}

TEST(InterpolatedPoses, WhatTheTickMadeWokeOrPlacedIsDrawnWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(World&, GameObject&, GameObject&)> during_tick;
    };
    // Each change would give a wrong picture if blended. The woken object moves only 1, a distance
    // that could pass for motion, so its waking has to be what rules the blend out. For the new
    // parent, the local z goes from 0 to -1 under a holder at 1; half of that would draw the
    // object at 0.5, although it never moved in the world.
    const Case cases[] = {
        {"made", [](World& w, GameObject&, GameObject&) { w.create_object("made"); }},
        {"woken",
         [](World&, GameObject& object, GameObject&) {
             object.set_active(true);
             object.translate({0, 0, 1});
         }},
        {"placed far ahead",
         [](World&, GameObject& object, GameObject&) {
             object.translate({0, 0, 280});
         }},
        {"turned round",
         [](World&, GameObject& object, GameObject&) {
             object.set_rotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
         }},
        {"moved under another parent",
         [](World&, GameObject& object, GameObject& holder) { object.set_parent(&holder); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto& holder = world.create_object("holder");
        holder.set_position({0, 0, 1});
        auto& object = world.create_object("object");
        if (std::string(c.what) == "woken") {
            object.set_active(false);
        }
        struct Hook : engine::Component {
            ENGINE_COMPONENT(Hook)
            std::function<void()> once;
            void on_update() override {
                if (once) {
                    // Empties the function before calling it, so the change happens in one tick
                    // only.
                    std::exchange(once, nullptr)();
                }
            }
        };
        world.run_frame(1.0 / 60);
        // The hook sits on the holder because the object itself is inactive in the woken case.
        holder.add_component<Hook>().once = [&] { c.during_tick(world, object, holder); };
        // One and a half ticks: the change happens in the one that runs, and the half left over
        // gives a weight at which a wrong blend would show.
        world.run_frame(1.5 / 60);
        GameObject* made = world.find("made");
        GameObject& drawn = made ? *made : object;
        // Read before the blend exists, as the tick's own pose to compare with.
        const glm::vec3 at = drawn.position();
        const glm::quat turned = drawn.rotation();
        const InterpolatedPoses blended(world, world.tick_clock().fraction());
        EXPECT_EQ(drawn.position(), at);
        EXPECT_EQ(drawn.rotation(), turned);
    }
}

TEST(InterpolatedPoses, BlendsTurnsTheShortWayAndTellsPlacementsFromMotion) {
    const engine::LocalPose from{{0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}};
    const engine::LocalPose to{
        {0, 0, 2}, glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)), {3, 3, 3}};
    const auto half = InterpolatedPoses::blend(from, to, 0.5f);
    expect_near(half.position, {0, 0, 1});
    expect_near(half.scale, {2, 2, 2});
    EXPECT_NEAR(glm::degrees(glm::angle(half.rotation)), 10.0f, 1e-3f);

    // 83 m/s (300 km/h) is 1.4 m a tick; a lane change turns a few degrees.
    EXPECT_FALSE(InterpolatedPoses::is_placement(from, to));
    auto far = to;
    far.position.z = 6;
    EXPECT_TRUE(InterpolatedPoses::is_placement(from, far));
    auto spun = from;
    spun.rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
    EXPECT_TRUE(InterpolatedPoses::is_placement(from, spun));
    spun.rotation = -spun.rotation; // the same turn, the other sign
    EXPECT_TRUE(InterpolatedPoses::is_placement(from, spun));
    // A quaternion and its negative are the same rotation, so this is no turn at all. A comparison
    // that minded the sign would take it for the largest turn there is.
    EXPECT_FALSE(InterpolatedPoses::is_placement(from, {{0, 0, 0}, -from.rotation, {1, 1, 1}}));
}

TEST(InterpolatedPoses, ThePoseAtTickStartIsTheOneTheObjectHadWhenTheTickBegan) {
    struct Case {
        const char* what;
        bool active_before = true;
        // Done to the object between the two ticks, then during the second.
        std::function<void(World&, GameObject&)> between_ticks;
        std::function<void(World&, GameObject&)> during_tick;
        // Empty where no start pose may be reported: the object was asleep when the tick began, or
        // its parent changed during it.
        std::optional<glm::vec3> expected;
    };
    auto nothing = [](World&, GameObject&) {};
    auto to = [](float z) { return [z](World&, GameObject& o) { o.set_position({0, 0, z}); }; };
    const Case cases[] = {
        {"left alone", true, nothing, nothing, glm::vec3(0, 0, 1)},
        {"moved between ticks", true, to(5), nothing, glm::vec3(0, 0, 5)},
        {"moved twice in the tick", true, nothing,
         [](World&, GameObject& o) {
             o.translate({0, 0, 1});
             o.set_local_pose({{0, 0, 9}});
         },
         glm::vec3(0, 0, 1)},
        {"moved, then put to sleep", true, nothing,
         [](World&, GameObject& o) {
             o.translate({0, 0, 1});
             o.set_active(false);
         },
         glm::vec3(0, 0, 1)},
        {"woken in the tick", false, nothing, [](World&, GameObject& o) { o.set_active(true); },
         std::nullopt},
        {"woken between ticks", false, [](World&, GameObject& o) { o.set_active(true); }, nothing,
         glm::vec3(0, 0, 1)},
        {"moved under another parent in the tick", true, nothing,
         [](World& w, GameObject& o) { o.set_parent(w.find("holder")); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.create_object("holder");
        auto& object = world.create_object("object");
        object.set_position({0, 0, 1});
        object.set_active(c.active_before);
        EXPECT_EQ(object.pose_at_tick_start(), std::nullopt) << "no tick has begun";
        struct Hook : engine::Component {
            ENGINE_COMPONENT(Hook)
            std::function<void()> once;
            void on_update() override {
                if (once) {
                    std::exchange(once, nullptr)();
                }
            }
        };
        auto& hook = world.find("holder")->add_component<Hook>();
        world.step(1.0 / 60);
        // Runs after the first tick has ended, so its changes belong to the pose the second tick
        // starts from.
        c.between_ticks(world, object);
        hook.once = [&] { c.during_tick(world, object); };
        world.step(1.0 / 60);
        const auto start = object.pose_at_tick_start();
        // Stops the test when only one side has a value, so the expected pose is never read while
        // empty.
        ASSERT_EQ(start.has_value(), c.expected.has_value());
        if (start) {
            EXPECT_EQ(start->position, *c.expected);
        }
    }
}
