/*
 * Checks how an Image stores its fill fraction and which part of a rectangle that fraction covers
 * in the listed fill directions.
 */
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"

#include <cmath>
#include <gtest/gtest.h>

using engine::FillDirection;
using engine::Image;
using engine::Rect;

TEST(ImageFill, TheFillAmountIsClampedToAFraction) {
    engine::World world;
    auto& image = world.create_object("bar").add_component<Image>();
    EXPECT_FLOAT_EQ(image.fill_amount(), 1.0f);
    // Ordered comparisons with NaN are false, so a plain min and max clamp can let it through;
    // here it must come out as 0, an empty bar.
    const std::pair<float, float> cases[] = {
        {0.6136364f, 0.6136364f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {std::nanf(""), 0.0f}};
    for (const auto& [given, kept] : cases) {
        image.set_fill_amount(given);
        EXPECT_FLOAT_EQ(image.fill_amount(), kept) << given;
    }
}

TEST(ImageFill, TheFilledPartGrowsFromTheFillDirectionsStart) {
    engine::World world;
    auto& image = world.create_object("bar").add_component<Image>();
    image.set_fill_amount(0.25f);
    const Rect bar{{100, 10}, {500, 50}};
    // A quarter of the 400 x 40 bar is 100 wide or 10 high; a radial fill keeps the whole
    // rectangle.
    const std::pair<FillDirection, Rect> cases[] = {
        {FillDirection::LeftToRight, {{100, 10}, {200, 50}}},
        {FillDirection::RightToLeft, {{400, 10}, {500, 50}}},
        {FillDirection::BottomToTop, {{100, 10}, {500, 20}}},
        {FillDirection::TopToBottom, {{100, 40}, {500, 50}}},
        {FillDirection::Radial, bar},
    };
    for (const auto& [direction, expected] : cases) {
        image.fill_direction = direction;
        EXPECT_EQ(image.filled_rect(bar), expected) << static_cast<int>(direction);
    }
}
