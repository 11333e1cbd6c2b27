// The world keeps a list per hook of the components that have it; these tests
// change what takes part between and during frames and check that the hooks
// still reach exactly the components the frame order asks for, in stable order.
#include "../support/TestComponents.hpp"

#include <functional>
#include <gtest/gtest.h>

using engine::Component;
using engine::GameObject;
using engine::World;
using testing_support::Recorder;

namespace {

// Shorter than the fixed step of 0.02 s: the first frame of a world holds no fixed step and the
// second holds one.
constexpr double frame = 1.0 / 60.0;

using Journal = std::vector<std::string>;

// Picks the entries of one hook and returns just the names, in journal order. The colon is part of
// the match and is cut off with the hook: "third.1:update" has 14 characters, less 6 and 1,
// leaving "third.1".
Journal only(const Journal& journal, const std::string& hook) {
    Journal kept;
    for (const auto& entry : journal) {
        if (entry.ends_with(":" + hook)) {
            kept.push_back(entry.substr(0, entry.size() - hook.size() - 1));
        }
    }
    return kept;
}

// Has only an update hook of its own.
struct UpdateOnly : Component {
    ENGINE_COMPONENT(UpdateOnly)
    Journal* journal = nullptr;
    std::string name;
    // Both hooks use the journal pointer unchecked, so a test sets it before the first frame in
    // which the component is enabled.
    void on_start() override { journal->push_back(name + ":start"); }
    void on_update() override { journal->push_back(name + ":update"); }
};

// Gets its hooks from a base that has no description of its own.
struct LateBase : Component {
    Journal* journal = nullptr;
    void on_late_update() override { journal->push_back("inherited:late"); }
};
struct InheritsLate : LateBase {
    ENGINE_COMPONENT(InheritsLate)
};

// A subclass that kept its base's description: its own hook still runs.
struct Described : Component {
    ENGINE_COMPONENT(Described)
    Journal* journal = nullptr;
};
// The class it derives from overrides no hook, so a world that judged by that class would leave
// this one out of the fixed list.
struct Undescribed : Described {
    void on_fixed_update() override { journal->push_back("undescribed:fixed"); }
};

// Switches another component or object when its own update runs.
struct Switcher : Component {
    ENGINE_COMPONENT(Switcher)
    std::function<void()> act;
    void on_update() override {
        if (act) {
            // The action is moved out and the member cleared before the call, so it runs once, and
            // later frames do nothing. A moved-from function may still hold something, hence the
            // explicit null. The local copy also stays valid if the action assigns a new one.
            auto once = std::move(act);
            act = nullptr;
            once();
        }
    }
};

} // namespace

TEST(WorldHookLists, HooksReachTheClassesThatHaveThemHoweverTheyGotThem) {
    Journal journal;
    World world;
    auto& only_update = world.create_object("a").add_component<UpdateOnly>();
    only_update.journal = &journal;
    only_update.name = "only";
    world.create_object("b").add_component<InheritsLate>().journal = &journal;
    world.create_object("c").add_component<Undescribed>().journal = &journal;

    // Exactly one fixed step, so that the fixed hook is reached in the same frame as the others.
    world.step(0.02);
    EXPECT_EQ(journal,
              (Journal{"only:start", "undescribed:fixed", "only:update", "inherited:late"}));
}

TEST(WorldHookLists, StableOrderIsTheOrderObjectsWereMadeThenComponentOrder) {
    Journal journal;
    World world;
    auto& first = world.create_object("first");
    auto& second = world.create_object("second");
    second.add_component<Recorder>(&journal, "second");
    // Added later, but to an older object: it runs before the newer one's.
    first.add_component<Recorder>(&journal, "first");
    // Moving an object under another does not move it in scene order.
    first.set_parent(&second);
    auto& third = world.create_object("third", &first);
    third.add_component<Recorder>(&journal, "third.1");
    third.add_component<Recorder>(&journal, "third.2");

    world.step(frame);
    EXPECT_EQ(only(journal, "update"), (Journal{"first", "second", "third.1", "third.2"}));
    EXPECT_EQ(only(journal, "gui"), (Journal{"first", "second", "third.1", "third.2"}));
}

TEST(WorldHookLists, ChangesMadeByAHookAheadOfTheWalkCountNowAndBehindItNextPhase) {
    struct Case {
        const char* what;
        // Only the case that changes parents uses the sleeping object; the other two ignore it.
        std::function<void(Recorder& recorder, GameObject& asleep)> switch_off;
        std::function<void(Recorder& recorder)> switch_on;
    };
    const std::vector<Case> cases = {
        {"enabled", [](Recorder& r, GameObject&) { r.set_enabled(false); },
         [](Recorder& r) { r.set_enabled(true); }},
        {"activated", [](Recorder& r, GameObject&) { r.game_object().set_active(false); },
         [](Recorder& r) { r.game_object().set_active(true); }},
        {"moved out from under an inactive parent",
         [](Recorder& r, GameObject& asleep) { r.game_object().set_parent(&asleep); },
         [](Recorder& r) { r.game_object().set_parent(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        World world;
        auto& asleep = world.create_object("asleep");
        asleep.set_active(false);
        // The order of creation sets up the test: this recorder comes before the switcher in the
        // walk and the other one comes after it.
        auto& before = world.create_object("before").add_component<Recorder>(&journal, "before");
        auto& switcher = world.create_object("switcher").add_component<Switcher>();
        auto& after = world.create_object("after").add_component<Recorder>(&journal, "after");
        // Gives both recorders their start now, so that a start in a later frame would mean it was
        // repeated.
        world.step(frame);
        c.switch_off(before, asleep);
        c.switch_off(after, asleep);
        journal.clear();
        world.step(frame);
        // An empty journal shows that each way of switching off holds back all the recorded hooks,
        // the fixed step due in this second frame included.
        ASSERT_EQ(journal, Journal{});

        // The walk has passed "before" when the switcher runs; "after" is ahead.
        switcher.act = [&] {
            c.switch_on(before);
            c.switch_on(after);
        };
        world.step(frame);
        // The recorder behind the walk is not visited again in this phase, so it misses this
        // update.
        EXPECT_EQ(only(journal, "update"), Journal{"after"});
        // From the next phase on both take part, in scene order and not in the order they came
        // back.
        EXPECT_EQ(only(journal, "late"), (Journal{"before", "after"}));
        EXPECT_EQ(only(journal, "gui"), (Journal{"before", "after"}));
        // They had started before they were switched off, so coming back gives no new start.
        EXPECT_EQ(only(journal, "start"), Journal{});
    }
}

TEST(WorldHookLists, SwitchingOffDuringAWalkStopsTheHooksStillAhead) {
    Journal journal;
    World world;
    auto& switcher = world.create_object("switcher").add_component<Switcher>();
    auto& parent = world.create_object("parent");
    auto& child = world.create_object("child", &parent);
    child.add_component<Recorder>(&journal, "child");
    auto& off = world.create_object("off").add_component<Recorder>(&journal, "off");
    world.step(frame);
    journal.clear();

    // One recorder is stopped through its parent and the other by its own flag. Both were made
    // after the switcher, so their updates are still ahead when it acts.
    switcher.act = [&] {
        parent.set_active(false);
        off.set_enabled(false);
    };
    world.step(frame);
    // The fixed hook is left out of this check because its step runs before the updates, when both
    // recorders are still on.
    for (const char* hook : {"update", "late", "gui"}) {
        EXPECT_EQ(only(journal, hook), Journal{}) << hook;
    }

    parent.set_active(true);
    off.set_enabled(true);
    world.step(frame);
    EXPECT_EQ(only(journal, "update"), (Journal{"child", "off"}));
    EXPECT_EQ(only(journal, "start"), Journal{});
}

TEST(WorldHookLists, AComponentStartedByAWalkGetsThatWalksHookAtItsPlace) {
    Journal journal;
    World world;
    auto& switcher = world.create_object("switcher").add_component<Switcher>();
    auto& late = world.create_object("late").add_component<Recorder>(&journal, "late");
    late.set_enabled(false);
    // Nothing but a start of its own: the walk still starts it at its place.
    auto& quiet_object = world.create_object("quiet");
    auto& quiet = quiet_object.add_component<UpdateOnly>();
    quiet.journal = &journal;
    quiet.name = "quiet";
    quiet.set_enabled(false);
    // Active from the beginning, it gets its start in the first frame and so shows only an update
    // below.
    world.create_object("last").add_component<Recorder>(&journal, "last");
    world.step(frame);
    journal.clear();

    switcher.act = [&] {
        late.set_enabled(true);
        quiet.set_enabled(true);
    };
    // The second frame would otherwise owe a fixed step, and this test compares the whole journal.
    world.set_time_scale(0); // no fixed steps
    world.step(frame);
    // Components switched on during the update walk are started right before their own update, one
    // at a time, while "last" still waits for its turn. The quiet one has no late or gui hook, so
    // it is missing from those phases.
    EXPECT_EQ(journal, (Journal{"late:start", "late:update", "quiet:start", "quiet:update",
                                "last:update", "late:late", "last:late", "late:gui", "last:gui"}));
}

TEST(WorldHookLists, DestroyedObjectsRunToTheEndOfTheFrameAndThenLeaveEveryList) {
    Journal journal;
    World world;
    auto& switcher = world.create_object("switcher").add_component<Switcher>();
    auto& doomed = world.create_object("doomed");
    doomed.add_component<Recorder>(&journal, "doomed");
    world.create_object("doomed child", &doomed).add_component<Recorder>(&journal, "child");
    world.step(frame);
    journal.clear();

    // Destroying only marks the object here. It stays usable for the rest of the walk, and its
    // child goes with it.
    switcher.act = [&] { world.destroy(doomed); };
    world.step(frame);
    // The late hooks still run, then the destroy hooks, parent before child, and the gui phase
    // comes after the removal.
    EXPECT_EQ(only(journal, "late"), (Journal{"doomed", "child"}));
    EXPECT_EQ(only(journal, "destroy"), (Journal{"doomed", "child"}));
    EXPECT_EQ(only(journal, "gui"), Journal{});

    journal.clear();
    // The objects are gone by now, so the references to them must not be used; an entry left in
    // one of the lists would be called here.
    world.step(frame);
    EXPECT_EQ(journal, Journal{});
}

TEST(WorldHookLists, ASceneOpenedFromAHookWaitsForTheEndOfTheFrame) {
    Journal journal;
    World world;
    world.register_scene("S", [&](World& w) {
        auto& opener = w.create_object("opener").add_component<Switcher>();
        // The scene reopens itself from a running update. If it were replaced at once, the
        // switcher would be destroyed inside its own hook. The new scene's switcher carries the
        // same action, so each further frame would open the scene again.
        opener.act = [&w] { w.open_scene("S"); };
        w.create_object("after").add_component<Recorder>(&journal, "after");
    });
    world.open_scene("S");
    world.step(frame);
    // The old scene's recorder ran its whole frame before it went.
    EXPECT_EQ(only(journal, "update"), (Journal{"after"}));
    EXPECT_EQ(only(journal, "destroy"), (Journal{"after"}));
    // One create comes from the first opening and one from the end of the frame. The single update
    // above shows that the new scene has not had a frame yet.
    EXPECT_EQ(only(journal, "create"), (Journal{"after", "after"}));
}

TEST(WorldHookLists, CopiesAndTemplatesJoinTheListsWhenCreated) {
    Journal journal;
    World world;
    auto& original = world.create_object("original");
    original.add_component<Recorder>(&journal, "original");
    world.create_object("inner", &original).add_component<Recorder>(&journal, "inner");
    world.step(frame);
    journal.clear();

    // The copy takes in the child as well, and the copied recorders keep their names and their
    // journal, so the same names show up twice.
    world.instantiate(original);
    engine::Template made;
    made.name = "made";
    // Fills the object that instantiate makes from the template. It holds a reference to the
    // journal, which therefore has to outlive the template.
    made.build = [&journal](GameObject& root) { root.add_component<Recorder>(&journal, "made"); };
    world.instantiate(made);
    world.step(frame);
    // New objects come after the existing ones, the copy with its child first and then the
    // template's object, in the order of the two calls.
    EXPECT_EQ(only(journal, "update"), (Journal{"original", "inner", "original", "inner", "made"}));
}

TEST(WorldFindComponents, FindsEveryClassOfATypeInSceneOrder) {
    World world;
    // The base has no component description of its own, so a search for it has to find the classes
    // derived from it.
    struct Base : Component {
        int number = 0;
    };
    struct Left : Base {
        ENGINE_COMPONENT(Left)
    };
    struct Right : Base {
        ENGINE_COMPONENT(Right)
    };
    struct Later : Base {
        ENGINE_COMPONENT(Later)
    };
    auto add = [](GameObject& object, bool left, int number) {
        // The casts give both branches one type; references to two unrelated classes could not
        // share a conditional expression.
        Base& added = left ? static_cast<Base&>(object.add_component<Left>())
                           : static_cast<Base&>(object.add_component<Right>());
        added.number = number;
    };
    auto& one = world.create_object("one");
    auto& two = world.create_object("two");
    auto& three = world.create_object("three");
    // Added out of order on purpose: the numbers follow the objects' creation and then the
    // component order on each object, so a sorted result means scene order. Both classes are
    // mixed, so lists per class simply joined together would not pass.
    add(two, true, 2);
    add(one, false, 1);
    add(three, true, 4);
    add(two, false, 3);
    auto& asleep = world.create_object("asleep");
    add(asleep, false, 5);
    asleep.set_active(false);
    auto numbers = [&world](bool include_inactive) {
        std::vector<int> found;
        for (auto* base : world.find_components<Base>(include_inactive)) {
            found.push_back(base->number);
        }
        return found;
    };
    EXPECT_EQ(numbers(false), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(numbers(true), (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_NE(world.find_component<Base>(), nullptr);
    EXPECT_EQ(world.find_component<Base>()->number, 1);
    // Asking for one derived class gives only its own components, here the ones numbered 2 and 4.
    EXPECT_EQ(world.find_components<Left>().size(), 2u);

    world.destroy(one);
    // A destroyed object is left out of searches at once, although its removal waits for the end
    // of the frame.
    EXPECT_EQ(numbers(false), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(world.find_component<Base>()->number, 2);
    world.step(frame);
    EXPECT_EQ(numbers(true), (std::vector<int>{2, 3, 4, 5}));
    world.destroy(two);
    world.destroy(three);
    world.destroy(asleep);
    world.step(frame);
    // Even with inactive objects included nothing is left, so the lists behind the search hold no
    // removed component.
    EXPECT_TRUE(numbers(true).empty());
    EXPECT_EQ(world.find_component<Base>(true), nullptr);
    // Classes met after the type was asked for, or again after their last
    // component went, are found too.
    add(world.create_object("four"), false, 6);
    // This class has had no component before, although its base has been searched for several
    // times, so the result of an earlier search must not fix the set of classes.
    world.create_object("five").add_component<Later>().number = 7;
    EXPECT_EQ(numbers(false), (std::vector<int>{6, 7}));
}
