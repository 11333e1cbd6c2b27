/*
 * Checks how keyboard, pad stick and motion sensor are merged into the one engine::Input that the
 * game reads. Key changes go through set_key, which notes the device that holds each key. Tilt is
 * brought up to date by update_tilt, from an accelerometer reading if there is one and from the
 * held steering keys otherwise. The dead zone, the motion conversion and the key mapping are
 * static functions, tested without a router.
 */
#include "platform/desktop/InputRouter.hpp"

#include "engine/input/Input.hpp"

#include <gtest/gtest.h>

namespace {

using platform::InputRouter;

TEST(InputRouter, DeadZoneCutsTheMiddleAndKeepsFullRange) {
    EXPECT_EQ(InputRouter::apply_dead_zone(0.1f, 0.15f), 0.0f);
    // The edge of the zone still counts as the middle, on the negative side too.
    EXPECT_EQ(InputRouter::apply_dead_zone(-0.15f, 0.15f), 0.0f);
    EXPECT_FLOAT_EQ(InputRouter::apply_dead_zone(1.0f, 0.15f), 1.0f);
    // Values beyond full deflection are clamped and keep their sign.
    EXPECT_FLOAT_EQ(InputRouter::apply_dead_zone(-2.0f, 0.15f), -1.0f);
    // What remains outside the zone is stretched over the whole range, so there is no jump at its
    // edge: (0.575 - 0.15) / (1 - 0.15) = 0.425 / 0.85 = 0.5.
    EXPECT_NEAR(InputRouter::apply_dead_zone(0.575f, 0.15f), 0.5f, 1e-5f);
    EXPECT_EQ(InputRouter::apply_dead_zone(std::nanf(""), 0.15f), 0.0f);
}

TEST(InputRouter, AKeyHeldByTwoDevicesIsReleasedByTheLast) {
    engine::Input input;
    InputRouter router(input);
    router.set_key(engine::Key::LeftArrow, InputRouter::Keyboard, true);
    router.set_key(engine::Key::LeftArrow, InputRouter::PadStick, true);
    EXPECT_TRUE(input.get_key(engine::Key::LeftArrow));
    router.set_key(engine::Key::LeftArrow, InputRouter::Keyboard, false);
    // The stick still holds the key, so the keyboard's release must not let go of it.
    EXPECT_TRUE(input.get_key(engine::Key::LeftArrow));
    router.set_key(engine::Key::LeftArrow, InputRouter::PadStick, false);
    EXPECT_FALSE(input.get_key(engine::Key::LeftArrow));
    EXPECT_TRUE(input.get_key_up(engine::Key::LeftArrow));
}

TEST(InputRouter, WithoutASensorTheSteeringKeysTiltFullyToTheirSide) {
    engine::Input input;
    InputRouter router(input);
    struct Case {
        engine::Key key;
        float tilt;
    };
    for (const Case c : {Case{engine::Key::RightArrow, InputRouter::full_tilt},
                         Case{engine::Key::D, InputRouter::full_tilt},
                         Case{engine::Key::LeftArrow, -InputRouter::full_tilt},
                         Case{engine::Key::A, -InputRouter::full_tilt}}) {
        router.set_key(c.key, InputRouter::Keyboard, true);
        router.update_tilt({1280, 720}, true);
        EXPECT_FLOAT_EQ(input.acceleration().x, c.tilt) << engine::key_name(c.key);
        // Released before the next round; a key left down would cancel against one of the other
        // side.
        router.set_key(c.key, InputRouter::Keyboard, false);
    }
    router.set_key(engine::Key::LeftArrow, InputRouter::Keyboard, true);
    router.set_key(engine::Key::RightArrow, InputRouter::Keyboard, true);
    router.update_tilt({1280, 720}, false);
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.0f) << "both sides held cancel out";
    EXPECT_FALSE(input.has_tilt_sensor()) << "the game tells the player to use the keys";
}

// The screen's right edge dips 30 degrees in each way of holding the phone:
// the engine reads half a g to the right, whichever way the screen is turned.
TEST(InputRouter, BrowserMotionReadsAlongTheScreenInG) {
    constexpr float g = SDL_STANDARD_GRAVITY;
    struct Case {
        const char* how;
        glm::vec3 browser;
        int angle;
        glm::vec3 engine;
    };
    // The two sides differ in sign and unit, so a reading is negated and divided by g: -(-g/2) / g
    // = 0.5 at angle 0. The angle then turns x and y. At 90 the new x is the old -y and the new y
    // the old x, so {0, g/2, 0} becomes (0, -0.5) and then (0.5, 0). An angle of -90 must act as
    // 270.
    for (const Case& c : {
             Case{"lying face up", {0, 0, g}, 0, {0, 0, -1}},
             Case{"upright, right edge down", {-g / 2, 0, 0}, 0, {0.5f, 0, 0}},
             Case{"landscape, top to the left", {0, g / 2, 0}, 90, {0.5f, 0, 0}},
             Case{"landscape, top to the right", {0, -g / 2, 0}, 270, {0.5f, 0, 0}},
             Case{"landscape, top to the right, negative angle", {0, -g / 2, 0}, -90, {0.5f, 0, 0}},
             Case{"upside down", {g / 2, 0, 0}, 180, {0.5f, 0, 0}},
             Case{"landscape, top to the left, top edge dipped", {-g / 2, 0, 0}, 90, {0, 0.5f, 0}},
         }) {
        const glm::vec3 got = InputRouter::from_browser_motion(c.browser, c.angle);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(got[axis], c.engine[axis], 1e-5f) << c.how << ", axis " << axis;
        }
    }
}

TEST(InputRouter, AnOutsideAccelerometerSteersOverTheKeys) {
    engine::Input input;
    InputRouter router(input);
    router.set_key(engine::Key::RightArrow, InputRouter::Keyboard, true);
    router.update_tilt({1280, 720}, true);
    EXPECT_FALSE(router.has_accelerometer());

    // The right key is still held and would tilt to the positive side. Reading back exactly -0.25
    // shows that the sensor replaces the keys and is not added to them.
    router.set_accelerometer_reading({-0.25f, 0.0f, -0.9f});
    router.update_tilt({1280, 720}, true);
    EXPECT_TRUE(router.has_accelerometer());
    EXPECT_TRUE(input.has_tilt_sensor()) << "the game tells the player to tilt";
    EXPECT_FLOAT_EQ(input.acceleration().x, -0.25f);
    EXPECT_FLOAT_EQ(input.acceleration().z, -0.9f);
}

TEST(InputRouter, GameKeysAreMapped) {
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_A), engine::Key::A);
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_SPACE), engine::Key::Space);
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_ESCAPE), engine::Key::Escape);
    // A key the game does not use gives an empty optional, so callers must test the result before
    // using it.
    EXPECT_FALSE(InputRouter::key_of(SDL_SCANCODE_F1));
}

} // namespace
