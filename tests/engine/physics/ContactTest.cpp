/*
 * These tests place boxes in a physics world, advance it by fixed steps and compare the text log
 * of contact hooks with the exact entries expected, order included. A typical test sets up boxes,
 * calls step(), then take_log(), which also empties the log for the next stage. Entries depend on
 * trigger flags, on which object carries the body and on the order in which objects were created,
 * so reordering the box() calls can change the expected log. Several tests also change the world
 * from inside a hook to pin down what happens to events still due.
 */
#include "PhysicsTestSupport.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

const glm::vec3 far_away{100.0f, 0.0f, 0.0f};

// Each test gets a fresh world through the PhysicsWorld base. Tests that loop over cases build a
// local PhysicsWorld instead, so no contact pair or log entry carries over from one case to the
// next.
class ContactTest : public ::testing::Test, public PhysicsWorld {};

TEST_F(ContactTest, TriggerEntersOnceWhileOverlappingAndExitsWhenApart) {
    box("gate", glm::vec3(0.0f), true);
    GameObject& car = box("car", far_away);
    step();
    EXPECT_TRUE(take_log().empty());

    // Unit boxes reach 0.5 from their centres, so centres 0.5 apart overlap by 0.5. The gate was
    // created first and so is told first.
    car.set_position(glm::vec3(0.5f, 0.0f, 0.0f));
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter car", "car trigger_enter gate"}));
    step(3);
    EXPECT_TRUE(take_log().empty());

    car.set_position(far_away);
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_exit car", "car trigger_exit gate"}));
    step();
    EXPECT_TRUE(take_log().empty());
}

TEST_F(ContactTest, KindOfEnterFollowsTheTriggerFlags) {
    struct Case {
        bool first_trigger;
        bool second_trigger;
        const char* hook;
    };
    for (const Case& c :
         {Case{true, true, "trigger_enter"}, Case{true, false, "trigger_enter"},
          Case{false, true, "trigger_enter"}, Case{false, false, "collision_enter"}}) {
        SCOPED_TRACE(std::string(c.first_trigger ? "trigger" : "solid") + " with " +
                     (c.second_trigger ? "trigger" : "solid"));
        PhysicsWorld scene;
        scene.box("a", glm::vec3(0.0f), c.first_trigger);
        // The half sizes add up to 1.0, so at 0.9 apart the boxes overlap by 0.1. One trigger of
        // the two is enough to make it a trigger contact.
        scene.box("b", glm::vec3(0.0f, 0.9f, 0.0f), c.second_trigger);
        scene.step();
        EXPECT_EQ(scene.take_log(),
                  (Log{std::string("a ") + c.hook + " b", std::string("b ") + c.hook + " a"}));
    }
}

TEST_F(ContactTest, SolidPairsReportOnlyTheFirstTouchOfEachMeeting) {
    box("wall", glm::vec3(0.0f));
    GameObject& car = box("car", glm::vec3(0.0f, 0.0f, 0.8f));
    step(3);
    EXPECT_EQ(take_log(), (Log{"wall collision_enter car", "car collision_enter wall"}));

    car.set_position(far_away);
    step();
    EXPECT_TRUE(take_log().empty()) << "solid pairs have no exit";

    // The silent parting still ended the pair, so touching the other side of the wall counts as a
    // new meeting.
    car.set_position(glm::vec3(0.0f, 0.0f, -0.8f));
    step();
    EXPECT_EQ(take_log(), (Log{"wall collision_enter car", "car collision_enter wall"}));
}

// The gate takes its scale from a parent and its turn and centre from itself, while a small probe
// stands at a plain world position. A contact between the two tells whether the gate's box covers
// that point.
TEST_F(ContactTest, BoxesArePlacedByTheirObjectsWorldPose) {
    struct Case {
        const char* name;
        glm::vec3 parent_scale;
        glm::vec3 trigger_euler;
        glm::vec3 centre;
        glm::vec3 size;
        glm::vec3 probe;
        bool overlaps;
    };
    const glm::vec3 unit(1.0f);
    // Reaches 2 along x but only 0.1 along y and z, so a quarter turn moves it clearly off one
    // probe and onto another.
    const glm::vec3 rod(4.0f, 0.2f, 0.2f);
    // In the first row the box ends at x 0.5 and the probe, 0.1 in half size, begins at 0.9: a
    // miss. A parent scale of 3 moves the end to 1.5 and they overlap. A turn of 90 degrees about
    // y takes local +x to world -z, which puts a centre of (2, 0, 0) at (0, 0, -2).
    const Case cases[] = {
        {"unscaled box misses a probe beyond it", unit, {}, {}, unit, {1.0f, 0, 0}, false},
        {"parent scale stretches the box", {3, 1, 1}, {}, {}, unit, {1.0f, 0, 0}, true},
        {"parent scale along another axis does not", {1, 3, 1}, {}, {}, unit, {1.0f, 0, 0}, false},
        {"a negative scale still spans its size", {-3, 1, 1}, {}, {}, unit, {1.0f, 0, 0}, true},
        {"a rod along x", unit, {}, {}, rod, {1.5f, 0, 0}, true},
        {"a rod turned about y lies along z", unit, {0, 90, 0}, {}, rod, {0, 0, 1.5f}, true},
        {"a turned rod leaves x", unit, {0, 90, 0}, {}, rod, {1.5f, 0, 0}, false},
        {"the centre turns with the object", unit, {0, 90, 0}, {2, 0, 0}, unit, {0, 0, -2}, true},
        {"the centre is not a world offset", unit, {0, 90, 0}, {2, 0, 0}, unit, {2, 0, 0}, false},
        {"the centre scales with the object", {2, 2, 2}, {}, {1, 0, 0}, unit, {2, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld scene;
        GameObject& parent = scene.world.create_object("parent");
        parent.set_local_scale(c.parent_scale);
        GameObject& gate = scene.world.create_object("gate", &parent);
        gate.set_euler_angles(c.trigger_euler);
        gate.add_component<BoxCollider>(c.size, c.centre, true);
        gate.add_component<ContactRecorder>(&scene.log);
        scene.box("probe", c.probe, false, glm::vec3(0.2f));
        scene.step();
        // Gate and probe are the only colliders, so any entry at all means that they overlap.
        EXPECT_EQ(!scene.take_log().empty(), c.overlaps);
    }
}

TEST_F(ContactTest, HooksReachTheCollidersObjectAndTheObjectCarryingItsBody) {
    GameObject& car = world.create_object("car");
    car.add_component<Rigidbody>();
    car.add_component<ContactRecorder>(&log);
    GameObject& chassis = world.create_object("chassis", &car);
    chassis.add_component<ContactRecorder>(&log);
    box("volume", glm::vec3(0.0f), false, glm::vec3(1.0f), &chassis);
    box("coin", glm::vec3(0.0f, 0.0f, 0.5f), true);
    step();
    // On the side with the body, the collider's own object is told first and then the object with
    // the Rigidbody. The coin hears once, and the name it gets is that of the collider's object,
    // not the car.
    EXPECT_EQ(take_log(), (Log{"volume trigger_enter coin", "car trigger_enter coin",
                               "coin trigger_enter volume"}))
        << "the object in between carries no body";
}

// Here the collider's object and the body's object are the same, and the car must not be told
// twice.
TEST_F(ContactTest, AColliderOnItsBodysObjectReachesEachComponentOnce) {
    GameObject& car = box("car", glm::vec3(0.0f));
    car.add_component<Rigidbody>();
    box("coin", glm::vec3(0.0f, 0.0f, 0.5f), true);
    step();
    EXPECT_EQ(take_log(), (Log{"car trigger_enter coin", "coin trigger_enter car"}));
}

TEST_F(ContactTest, CollidersOfOneBodyNeverContactEachOther) {
    GameObject& car = world.create_object("car");
    car.add_component<Rigidbody>();
    car.add_component<ContactRecorder>(&log);
    // Centres 0.8 apart with half sizes of 0.5 overlap by 0.2, and one box is a trigger, so they
    // would report a contact if they did not share a body.
    box("front", glm::vec3(0.0f, 0.0f, 0.4f), false, glm::vec3(1.0f), &car);
    box("back", glm::vec3(0.0f, 0.0f, -0.4f), true, glm::vec3(1.0f), &car);
    GameObject& sign = box("sign", glm::vec3(10.0f, 0.0f, 0.0f));
    // Two colliders on one object stay silent towards each other even without a Rigidbody. At x 10
    // they are well clear of the car.
    sign.add_component<BoxCollider>(glm::vec3(1.0f), glm::vec3(0.0f), true);
    step(2);
    EXPECT_TRUE(take_log().empty());

    // Taken off the body, the volume meets its old neighbour.
    GameObject& front = *car.find_child("front");
    // The car stands at the origin, so its former part is still at z 0.4 and still overlaps the
    // back box. Only the shared body is gone.
    front.set_parent(nullptr);
    step();
    EXPECT_EQ(take_log(), (Log{"front trigger_enter back", "back trigger_enter front",
                               "car trigger_enter front"}))
        << "the car hears only of its remaining volume";
}

TEST_F(ContactTest, EventsFollowSceneOrderAndExitsComeBeforeEnters) {
    GameObject& car = box("car", far_away);
    GameObject& old_gate = box("old", glm::vec3(50.0f, 0.0f, 0.0f), true);
    box("g1", glm::vec3(0.0f), true);
    box("g2", glm::vec3(0.0f, 0.0f, 0.2f), true);
    box("g3", glm::vec3(0.0f, 0.0f, -0.2f), true);
    // Starts the car inside the old gate and throws that enter away, so that the next move yields
    // one exit and three enters in a single step.
    car.set_position(old_gate.position());
    step();
    take_log();

    car.set_position(glm::vec3(0.0f));
    step();
    // The car was created first and leads every pair; the gates follow in creation order, whatever
    // their distance from it.
    EXPECT_EQ(take_log(),
              (Log{"car trigger_exit old", "old trigger_exit car", "car trigger_enter g1",
                   "g1 trigger_enter car", "car trigger_enter g2", "g2 trigger_enter car",
                   "car trigger_enter g3", "g3 trigger_enter car"}));
}

TEST_F(ContactTest, DisabledComponentsStillHearOfContacts) {
    GameObject& gate = box("gate", glm::vec3(0.0f), true);
    // Switches off the recorder, not the collider: the pair still forms, and the hook is called on
    // the disabled component.
    gate.get_component<ContactRecorder>()->set_enabled(false);
    box("car", glm::vec3(0.3f, 0.0f, 0.0f));
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter car", "car trigger_enter gate"}));
}

TEST_F(ContactTest, DisablingAColliderEndsItsPairsWithoutExit) {
    box("gate", glm::vec3(0.0f), true);
    GameObject& car = box("car", glm::vec3(0.3f, 0.0f, 0.0f));
    step();
    take_log();

    auto& collider = *car.get_component<BoxCollider>();
    collider.set_enabled(false);
    step();
    // Moving away after the pair has ended must not bring a late exit.
    car.set_position(far_away);
    step();
    EXPECT_TRUE(take_log().empty());

    // Switched on again inside the gate, the car enters afresh.
    car.set_position(glm::vec3(0.3f, 0.0f, 0.0f));
    collider.set_enabled(true);
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter car", "car trigger_enter gate"}));
}

TEST_F(ContactTest, ADisabledColliderTakesNoPartFromTheStart) {
    box("gate", glm::vec3(0.0f), true).get_component<BoxCollider>()->set_enabled(false);
    box("car", glm::vec3(0.3f, 0.0f, 0.0f));
    step(2);
    EXPECT_TRUE(take_log().empty());
    // The ray runs along +x and would meet the gate's face at -0.5 before the car's at -0.2.
    // Hitting the car shows that raycasts skip disabled colliders too.
    auto hit = physics.raycast(glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "car");
}

TEST_F(ContactTest, DeactivatingAnObjectOrItsAncestorEndsItsPairsWithoutExit) {
    for (bool deactivate_parent : {false, true}) {
        SCOPED_TRACE(deactivate_parent ? "parent deactivated" : "object deactivated");
        PhysicsWorld scene;
        GameObject& lane = scene.world.create_object("lane");
        scene.box("gate", glm::vec3(0.0f), true, glm::vec3(1.0f), &lane);
        scene.box("car", glm::vec3(0.3f, 0.0f, 0.0f));
        scene.step();
        scene.take_log();

        // The gate hangs under the lane, so either switch takes its collider out of the scene.
        GameObject& switched = deactivate_parent ? lane : *lane.find_child("gate");
        switched.set_active(false);
        scene.step(2);
        EXPECT_TRUE(scene.take_log().empty());

        switched.set_active(true);
        scene.step();
        EXPECT_EQ(scene.take_log(), (Log{"gate trigger_enter car", "car trigger_enter gate"}));
    }
}

TEST_F(ContactTest, AHookDeactivatingTheOtherSideStopsItsEvents) {
    GameObject& gate = box("gate", glm::vec3(0.0f), true);
    GameObject& car = box("car", glm::vec3(0.3f, 0.0f, 0.0f));
    // The gate is told first, so its hook switches the car off before the car's own turn, and that
    // entry never comes.
    gate.get_component<ContactRecorder>()->on_enter = [&car](Collider&) { car.set_active(false); };
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter car"}));
    // Back at once, before the next step: the pair had ended, so it starts again.
    gate.get_component<ContactRecorder>()->on_enter = nullptr;
    // The hook has to be cleared before this step, or the gate would switch the car off again and
    // its entry would be missing once more.
    car.set_active(true);
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter car", "car trigger_enter gate"}));
}

TEST_F(ContactTest, DestroyingInsideAHookLeavesTheOtherEventsDueAndNoExit) {
    // The coin collects itself first; the car still hears of it this step.
    GameObject& coin = box("coin", glm::vec3(0.0f), true);
    Handle<GameObject> coin_handle = coin.handle();
    // Runs for the left and again for the right box, so the coin is destroyed twice in one step.
    // It stays readable for the remaining events because removal waits for the end of the frame.
    coin.get_component<ContactRecorder>()->on_enter = [&coin](Collider&) {
        coin.world().destroy(coin);
    };
    GameObject& car = world.create_object("car");
    car.add_component<Rigidbody>();
    car.add_component<ContactRecorder>(&log);
    // Both boxes have a half size of 0.25 and overlap the coin separately, with a gap of 0.1
    // between them, so the car hears of the coin once through each.
    box("left", glm::vec3(-0.3f, 0.0f, 0.0f), false, glm::vec3(0.5f), &car);
    box("right", glm::vec3(0.3f, 0.0f, 0.0f), false, glm::vec3(0.5f), &car);
    step();
    EXPECT_EQ(take_log(), (Log{"coin trigger_enter left", "left trigger_enter coin",
                               "car trigger_enter coin", "coin trigger_enter right",
                               "right trigger_enter coin", "car trigger_enter coin"}));
    EXPECT_FALSE(coin_handle);

    // The car goes too, in the middle of its own contacts with a wall.
    Handle<GameObject> car_handle = car.handle();
    GameObject& wall = box("wall", glm::vec3(0.0f, 0.0f, 0.3f));
    car.get_component<ContactRecorder>()->on_enter = [&car](Collider&) {
        car.world().destroy(car);
    };
    // The extra steps give a late entry the chance to show, among them an exit for the coin that
    // is gone.
    step(3);
    EXPECT_EQ(take_log(), (Log{"left collision_enter wall", "car collision_enter wall",
                               "wall collision_enter left", "right collision_enter wall",
                               "car collision_enter wall", "wall collision_enter right"}));
    EXPECT_FALSE(car_handle);
    EXPECT_FALSE(wall.is_destroyed());
}

TEST_F(ContactTest, CollidersAddedByAHookJoinOnTheNextStep) {
    GameObject& gate = box("gate", glm::vec3(0.0f), true);
    box("car", glm::vec3(0.3f, 0.0f, 0.0f));
    bool spawned = false;
    gate.get_component<ContactRecorder>()->on_enter = [this, &spawned](Collider&) {
        // The gate's hook runs again when it meets the spawned box on the next step; the flag
        // keeps that from adding another.
        if (!std::exchange(spawned, true)) {
            box("spawned", glm::vec3(0.0f, 0.3f, 0.0f), true);
        }
    };
    step();
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter car", "car trigger_enter gate"}));
    step();
    // The new box at y 0.3 overlaps both older ones. It was created last, so it comes second in
    // each pair.
    EXPECT_EQ(take_log(), (Log{"gate trigger_enter spawned", "spawned trigger_enter gate",
                               "car trigger_enter spawned", "spawned trigger_enter car"}));
}

} // namespace
} // namespace engine::test
