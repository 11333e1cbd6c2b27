/*
 * Checks three small foundations apart from any game: numbers as screen text, seeded random
 * ranges, and the positions and rotations of objects under parents. The formatter's decimal
 * separator is shared state, so the test that changes it also puts it back. The transform tests
 * need a World only to create their objects.
 */
#include "engine/core/GameObject.hpp"
#include "engine/core/NumberFormat.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/World.hpp"

#include <gtest/gtest.h>
#include <set>

using engine::NumberFormat;

TEST(NumberFormat, ScreenFormats) {
    struct Case {
        std::string got;
        std::string expected;
    };
    // Halves round away from zero: 12.25 gives 12.3 and 2.5 gives 3, where rounding to even would
    // give 12.2 and 2. A result that rounds to zero loses its minus sign, and truncated cuts
    // toward zero, so -3.9 gives -3 and not -4.
    const Case cases[] = {
        {NumberFormat::F(1.0), "1.00"},        {NumberFormat::F(0.994), "0.99"},
        {NumberFormat::F(-0.001), "0.00"},     {NumberFormat::F1(12.25), "12.3"},
        {NumberFormat::F1(59.96), "60.0"},     {NumberFormat::F0(2.5), "3"},
        {NumberFormat::F0(-0.4), "0"},         {NumberFormat::integer(1234.8), "1235"},
        {NumberFormat::integer(42LL), "42"},   {NumberFormat::general(2.8f), "2.8"},
        {NumberFormat::general(2.0f), "2"},    {NumberFormat::general(1.2f), "1.2"},
        {NumberFormat::general(0.1f), "0.1"},  {NumberFormat::truncated(1234.8), "1234"},
        {NumberFormat::truncated(-3.9), "-3"}, {NumberFormat::truncated(0.99), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(NumberFormat, DecimalSeparatorFollowsTheDevice) {
    NumberFormat::set_decimal_separator(',');
    EXPECT_EQ(NumberFormat::F(3.5), "3,50");
    EXPECT_EQ(NumberFormat::general(2.8f), "2,8");
    EXPECT_EQ(NumberFormat::truncated(7.9), "7");
    // Without this, later tests in the same program would get commas.
    NumberFormat::set_decimal_separator('.');
    EXPECT_EQ(NumberFormat::F1(3.5), "3.5");
}

TEST(Random, IntegerRangesIncludeBothBoundsAndSeedsReplay) {
    engine::Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = random.range(0, 3);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 3);
        seen.insert(value);
    }
    // With 2000 draws from four values a missing one is practically impossible, and the fixed seed
    // makes each run the same.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(random.range(5, 5), 5);

    // Float arguments pick the other overload of range.
    for (int i = 0; i < 1000; ++i) {
        const float value = random.range(-1.5f, 2.5f);
        ASSERT_GE(value, -1.5f);
        ASSERT_LE(value, 2.5f);
    }
    engine::Random a(99);
    engine::Random b(99);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.range(0, 1000000), b.range(0, 1000000));
    }
}

TEST(Transform, WorldPoseFollowsParentsAndSurvivesReparenting) {
    engine::World world;
    auto& car = world.create_object("car");
    auto& camera = world.create_object("camera", &car);
    car.set_position({2, 0, 100});
    car.set_euler_angles({0, 90, 0}); // facing +x
    camera.set_local_position({0, 3, -5});
    // The car's turn takes the camera's 5 behind it to -5 along x, so 2 - 5 gives x -3, while z
    // stays at the car's 100.
    const glm::vec3 p = camera.position();
    EXPECT_NEAR(p.x, -3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 3.0f, 1e-4f);
    EXPECT_NEAR(p.z, 100.0f, 1e-4f);
    EXPECT_NEAR(car.forward().x, 1.0f, 1e-5f);

    // Leaving the parent must rewrite the local pose so that the world pose stays. The 90 degrees
    // read below came from the car alone.
    camera.set_parent(nullptr);
    EXPECT_NEAR(camera.position().x, -3.0f, 1e-4f);
    EXPECT_NEAR(camera.euler_angles().y, 90.0f, 1e-3f);
}

TEST(Transform, EulerAnglesRoundTrip) {
    engine::World world;
    auto& object = world.create_object("o");
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 0, 5}, {45, 180, 90}};
    for (const auto& angles : cases) {
        object.set_local_euler_angles(angles);
        const glm::quat rotation = object.local_rotation();
        // Different angles can describe one rotation, so the rotations are compared and not the
        // angles.
        object.set_local_euler_angles(object.local_euler_angles());
        // The angles read back describe the same rotation (q and -q are one rotation).
        EXPECT_NEAR(std::abs(glm::dot(rotation, object.local_rotation())), 1.0f, 1e-5f)
            << angles.x << " " << angles.y << " " << angles.z;
    }
    object.set_local_euler_angles({0, 30, 0});
    EXPECT_NEAR(object.local_euler_angles().y, 30.0f, 1e-3f);
    object.set_local_euler_angles({0, -30, 0});
    // A negative angle is read back as its positive equal: -30 + 360 = 330.
    EXPECT_NEAR(object.local_euler_angles().y, 330.0f, 1e-3f);
}
