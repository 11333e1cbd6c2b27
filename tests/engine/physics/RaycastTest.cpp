/*
 * Casts rays from the world origin along +z at boxes on that line and checks which box answers,
 * and at what distance, point and normal. The fixture's block() places the boxes, and first_hit()
 * reduces a cast to the name of the object hit, so a case is one string comparison. Scenes are
 * stepped once after they are built; changes made after that step are queried without another one.
 */
#include "PhysicsTestSupport.hpp"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

const glm::vec3 origin{0.0f};
const glm::vec3 ahead{0.0f, 0.0f, 1.0f};

class RaycastTest : public ::testing::Test, public PhysicsWorld {
protected:
    // Boxes of size 1 straight ahead: their near faces are at z - 0.5.
    GameObject& block(const std::string& name, float z, int layer = 0, bool trigger = false) {
        GameObject& object = box(name, glm::vec3(0.0f, 0.0f, z), trigger);
        object.set_layer(layer);
        return object;
    }

    // "nothing" stands for a miss, so no block may carry that name.
    std::string first_hit(std::uint32_t mask, float length = 100.0f,
                          TriggerHits triggers = TriggerHits::hit) {
        auto hit = physics.raycast(origin, ahead, length, mask, triggers);
        return hit ? hit->object->name() : "nothing";
    }
};

// "aside" is nearer than "near" but spans x 2.5 to 3.5, off the ray, and "behind" lies at negative
// z, so neither may win.
TEST_F(RaycastTest, ReturnsTheNearestHitWithItsPointNormalAndDistance) {
    block("far", 10.0f);
    GameObject& near = block("near", 5.0f);
    block("behind", -5.0f);
    block("aside", 2.0f).set_position(glm::vec3(3.0f, 0.0f, 2.0f));
    step();

    // The direction is three long. The near face is at 5 - 0.5 = 4.5; a distance counted in
    // direction lengths would come out as 1.5.
    auto hit = physics.raycast(origin, ahead * 3.0f, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &near);
    EXPECT_EQ(hit->collider, near.get_component<BoxCollider>());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f) << "measured in metres, not in direction lengths";
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
}

TEST_F(RaycastTest, LayerMaskLengthAndTriggersChooseWhatIsHit) {
    block("trigger", 3.0f, 0, true);
    block("water", 5.0f, 4);
    block("road", 10.0f, 0);
    step();

    struct Case {
        std::uint32_t mask;
        float length;
        TriggerHits triggers;
        const char* expected;
    };
    // Near faces are at 2.5 (trigger), 4.5 (water) and 9.5 (road), so lengths 2.4 and 2.6 fall on
    // either side of the first, 4.4 stops short of the water and 9.6 just reaches the road. A mask
    // holds one bit per layer: 1u << 4 sees only the water.
    const Case cases[] = {
        {PhysicsSystem::all_layers, 100.0f, TriggerHits::hit, "trigger"},
        {PhysicsSystem::all_layers, 100.0f, TriggerHits::ignore, "water"},
        {1u << 4, 100.0f, TriggerHits::hit, "water"},
        {1u << 0, 100.0f, TriggerHits::ignore, "road"},
        {1u << 0, 100.0f, TriggerHits::hit, "trigger"},
        {1u << 7, 100.0f, TriggerHits::hit, "nothing"},
        {0u, 100.0f, TriggerHits::hit, "nothing"},
        {PhysicsSystem::all_layers, 2.4f, TriggerHits::hit, "nothing"},
        {PhysicsSystem::all_layers, 2.6f, TriggerHits::hit, "trigger"},
        {PhysicsSystem::all_layers, 4.4f, TriggerHits::ignore, "nothing"},
        {1u << 0, 9.6f, TriggerHits::ignore, "road"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mask " << c.mask << ", length " << c.length
                     << (c.triggers == TriggerHits::hit ? "" : ", no triggers"));
        EXPECT_EQ(first_hit(c.mask, c.length, c.triggers), c.expected);
    }
}

TEST_F(RaycastTest, SeesCollidersWhereTheirObjectsAreNow) {
    GameObject& moving = block("moving", 50.0f);
    GameObject& later = block("later", 60.0f);
    step();

    moving.set_position(glm::vec3(0.0f, 0.0f, 20.0f));
    EXPECT_EQ(first_hit(PhysicsSystem::all_layers), "moving");
    // Centred on z = 20 and 21 deep, the box now reaches from 9.5 to 30.5.
    moving.get_component<BoxCollider>()->set_size(glm::vec3(1.0f, 1.0f, 21.0f));
    auto hit = physics.raycast(origin, ahead);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);

    moving.get_component<BoxCollider>()->set_enabled(false);
    EXPECT_EQ(first_hit(PhysicsSystem::all_layers), "later");
    later.set_active(false);
    EXPECT_EQ(first_hit(PhysicsSystem::all_layers), "nothing");
    block("new", 1.0f);
    EXPECT_EQ(first_hit(PhysicsSystem::all_layers), "new");
}

TEST_F(RaycastTest, DegenerateRaysAndRaysFromInsideABoxHitNothingThere) {
    // The ray starts inside this box, which spans -0.5 to 0.5, so the cast passes over it and
    // reports the next one.
    block("around", 0.0f, 0, false);
    block("beyond", 5.0f);
    step();
    // A zero direction and a length of zero or less count as a miss, not as an error.
    EXPECT_FALSE(physics.raycast(origin, glm::vec3(0.0f)));
    EXPECT_FALSE(physics.raycast(origin, ahead, 0.0f));
    EXPECT_FALSE(physics.raycast(origin, ahead, -1.0f));
    EXPECT_EQ(first_hit(PhysicsSystem::all_layers), "beyond");
}

} // namespace
} // namespace engine::test
