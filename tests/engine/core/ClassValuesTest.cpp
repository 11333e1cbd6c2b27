/*
 * Checks that static class values are really held per world, though code reads and writes them
 * like plain statics. Ticker supplies three such values: a tick count and a handle that a scene
 * load resets, and a text that lasts from scene to scene. Outside a step the values seen are those
 * of the newest living world; a step or a ClassValues::Scope switches to another world's for as
 * long as it runs. The tests make, step, reload and end worlds in different orders and look at
 * which values are then in view.
 */
#include "engine/core/ClassValues.hpp"

#include "engine/core/World.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using engine::ClassValue;
using engine::ClassValues;
using engine::ResetAt;
using engine::World;

namespace {

constexpr double frame = 1.0 / 60.0;

// A component with class-wide values of both kinds, as a game's would have.
class Ticker : public engine::Component {
    ENGINE_COMPONENT(Ticker)
public:
    static ClassValue<int> ticks;        // a scene's own
    static ClassValue<std::string> pick; // chosen in one scene for the next
    static engine::ClassHandle<Ticker> one;

    // Writes into whichever world's values are current, so a ticker must be added while its own
    // world is current, as add_ticker does here right after each world is made.
    void on_create() override { one = engine::handle_of(*this); }
    void on_update() override { ticks = ticks + 1; }
    static void describe(engine::TypeBuilder<Ticker>&) {}
};

ClassValue<int> Ticker::ticks{ResetAt::scene_load, 0};
ClassValue<std::string> Ticker::pick{ResetAt::world_made, "none"};
engine::ClassHandle<Ticker> Ticker::one{ResetAt::scene_load};

void add_ticker(World& world) {
    world.create_object("ticker").add_component<Ticker>();
}

} // namespace

TEST(ClassValues, TwoWorldsSideBySideKeepTheirOwn) {
    World first;
    add_ticker(first);
    // Taken before the second world exists, since from then on the same expression reads the
    // second world's handle.
    Ticker* first_ticker = Ticker::one.get();
    World second; // the newest world is the one test code reads
    EXPECT_EQ(Ticker::one.get(), nullptr) << "the second world has no ticker yet";
    add_ticker(second);
    Ticker::pick = "second's";

    // Stepping the older world must count in its own ticks: 2 there and 1 in the second. One
    // shared counter would show 3.
    first.step(frame);
    first.step(frame);
    second.step(frame);
    EXPECT_EQ(Ticker::ticks, 1);
    EXPECT_EQ(Ticker::pick.value(), "second's");
    EXPECT_NE(Ticker::one.get(), first_ticker);
    {
        ClassValues::Scope in_first(first.class_values());
        EXPECT_EQ(Ticker::ticks, 2);
        EXPECT_EQ(Ticker::pick.value(), "none");
        EXPECT_EQ(Ticker::one.get(), first_ticker);
    }
    EXPECT_EQ(Ticker::ticks, 1) << "the scope gives the second world back";
}

TEST(ClassValues, ASceneLoadResetsTheScenesOwnAndKeepsWhatWasChosenForIt) {
    World world;
    std::string pick_seen_by_builder;
    // Starts at a value no count can have, so the later check for 0 also proves that the builder
    // ran.
    int ticks_seen_by_builder = -1;
    world.register_scene("Menu", [](World& w) { add_ticker(w); });
    world.register_scene("Level", [&](World& w) {
        pick_seen_by_builder = Ticker::pick.value();
        ticks_seen_by_builder = Ticker::ticks;
        add_ticker(w);
    });
    ASSERT_TRUE(world.open_scene("Menu"));
    world.step(frame);
    world.step(frame);
    Ticker::pick = "level two";
    ASSERT_EQ(Ticker::ticks, 2);

    world.load_scene("Level");
    world.step(frame); // the load happens at the end of this frame
    EXPECT_EQ(pick_seen_by_builder, "level two");
    EXPECT_EQ(ticks_seen_by_builder, 0);
    EXPECT_EQ(Ticker::ticks, 0);
    // The reset empties the handle, and the new scene's ticker fills it again in on_create.
    ASSERT_NE(Ticker::one.get(), nullptr);
    EXPECT_EQ(Ticker::one->game_object().name(), "ticker");
    world.step(frame);
    EXPECT_EQ(Ticker::ticks, 1);
}

TEST(ClassValues, WhatIsSetBeforeAWorldIsMadeIsThatWorldsAlone) {
    // No world is alive here, so the value waits for the next world made, which takes it over as
    // its start.
    Ticker::pick = "from the command line";
    {
        World world;
        EXPECT_EQ(Ticker::pick.value(), "from the command line");
        Ticker::pick = "changed in the run";
    }
    EXPECT_EQ(Ticker::pick.value(), "none") << "nothing is left once the world is gone";
    World next;
    EXPECT_EQ(Ticker::pick.value(), "none");
}

TEST(ClassValues, EndingAWorldLeavesTheNewestOneThatLivesCurrent) {
    struct Case {
        const char* what;
        bool end_older_first;
    };
    for (const Case c : {Case{"older ends first", true}, Case{"newer ends first", false}}) {
        auto older = std::make_unique<World>();
        Ticker::pick = "older";
        auto newer = std::make_unique<World>();
        Ticker::pick = "newer";
        if (c.end_older_first) {
            older.reset();
            EXPECT_EQ(Ticker::pick.value(), "newer") << c.what;
        } else {
            newer.reset();
            EXPECT_EQ(Ticker::pick.value(), "older") << c.what;
        }
    }
}

TEST(ClassValues, AScopeWhoseFormerWorldEndedInsideItGivesBackTheNewestLiveOne) {
    World survivor;
    Ticker::pick = "survivor";
    auto doomed = std::make_unique<World>();
    {
        ClassValues::Scope in_survivor(survivor.class_values());
        // The scope was entered while the doomed world was current, so that is the one it would
        // return to. With it gone, the scope's end has to pick a living world instead.
        doomed.reset();
    }
    EXPECT_EQ(Ticker::pick.value(), "survivor");
}
