#include "platform/desktop/InputRouter.hpp"

#include "engine/input/Input.hpp"

#include <gtest/gtest.h>

namespace {

using platform::InputRouter;

TEST(InputRouter, DeadZoneCutsTheMiddleAndKeepsFullRange) {
    EXPECT_EQ(InputRouter::apply_dead_zone(0.1f, 0.15f), 0.0f);
    EXPECT_EQ(InputRouter::apply_dead_zone(-0.15f, 0.15f), 0.0f);
    EXPECT_FLOAT_EQ(InputRouter::apply_dead_zone(1.0f, 0.15f), 1.0f);
    EXPECT_FLOAT_EQ(InputRouter::apply_dead_zone(-2.0f, 0.15f), -1.0f);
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
    EXPECT_TRUE(input.get_key(engine::Key::LeftArrow));
    router.set_key(engine::Key::LeftArrow, InputRouter::PadStick, false);
    EXPECT_FALSE(input.get_key(engine::Key::LeftArrow));
    EXPECT_TRUE(input.get_key_up(engine::Key::LeftArrow));
}

TEST(InputRouter, GameKeysAreMapped) {
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_A), engine::Key::A);
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_SPACE), engine::Key::Space);
    EXPECT_EQ(InputRouter::key_of(SDL_SCANCODE_ESCAPE), engine::Key::Escape);
    EXPECT_FALSE(InputRouter::key_of(SDL_SCANCODE_F1));
}

} // namespace
