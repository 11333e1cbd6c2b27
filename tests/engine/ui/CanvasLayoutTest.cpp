/*
 * Checks where a canvas puts its controls on screen and which control a touch reaches. Tests build
 * a few objects under a canvas, set anchors, pivot, position and size in canvas units, and compare
 * the resulting rectangles with pixels worked out by hand. A unit is height / 720 pixels; the
 * width plays no part in the scale. The later tests publish a Screen service and add a second
 * canvas that takes its size, insets and touch density from there.
 */
#include "UiFixture.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Button.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using engine::Rect;
using engine::RectTransform;
using ui_testing::UiScene;

namespace {

// Compares each edge with a small tolerance, since scaled float positions need not land exactly on
// the expected pixel.
void expect_rect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

} // namespace

// The corner at 1080p, worked through: one unit is 1.5 px, the offset (-20, 20) from (1920, 0)
// puts the pivot on (1890, 30), and 100x50 becomes 150x75, so the control starts at (1740, 30).
// The ultra-wide screen moves it 640 px right without changing its size.
TEST(CanvasLayout, AnchorsFollowTheScreenAndSizesScaleWithItsHeight) {
    struct Case {
        const char* what;
        glm::vec2 screen;
        // Where the two anchors differ on an axis, size is added to the distance between them: the
        // top bar has width 0 and still spans 1920 px.
        glm::vec2 anchor_min, anchor_max, pivot, position, size;
        Rect expected;
    };
    // A 100x50 control 20 px in from the bottom-right corner, a centred
    // 200x100 panel and a full-width bar 40 px high along the top.
    const Case cases[] = {
        {"corner 720p",
         {1280, 720},
         {1, 0},
         {1, 0},
         {1, 0},
         {-20, 20},
         {100, 50},
         {{1160, 20}, {1260, 70}}},
        {"corner 1080p",
         {1920, 1080},
         {1, 0},
         {1, 0},
         {1, 0},
         {-20, 20},
         {100, 50},
         {{1740, 30}, {1890, 105}}},
        {"corner ultra-wide",
         {2560, 1080},
         {1, 0},
         {1, 0},
         {1, 0},
         {-20, 20},
         {100, 50},
         {{2380, 30}, {2530, 105}}},
        {"centre 720p",
         {1280, 720},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {{540, 310}, {740, 410}}},
        {"centre 1080p",
         {1920, 1080},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {{810, 465}, {1110, 615}}},
        {"top bar 1080p",
         {1920, 1080},
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 40},
         {{0, 1020}, {1920, 1080}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiScene scene(c.screen);
        auto& rect = scene.world.create_object("w", &scene.root).add_component<RectTransform>();
        rect.set_anchors(c.anchor_min, c.anchor_max);
        rect.pivot = c.pivot;
        rect.anchored_position = c.position;
        rect.size_delta = c.size;
        expect_rect(rect.screen_rect(), c.expected);
    }
}

TEST(CanvasLayout, ChildrenAreLaidOutInsideTheirParent) {
    UiScene scene({1920, 1080});
    auto& panel = scene.widget("panel", {100, 100}, {400, 200});
    auto& bar = scene.world.create_object("bar", &panel).add_component<RectTransform>();
    // Filling the parent stretches the anchors over it, so size_delta becomes a difference from
    // the parent's size: -20 units is -30 px, 15 px a side, which turns 150..750 into 165..735.
    bar.fill_parent();
    bar.size_delta = {-20, -20}; // a 10 px margin all round
    // The panel is at (150, 150) size 600x300 on a 1.5x screen.
    expect_rect(bar.screen_rect(), {{165, 165}, {735, 435}});

    // A plain object in between passes its parent's rectangle through.
    auto& group = scene.world.create_object("group", &panel);
    auto& inner = scene.world.create_object("inner", &group).add_component<RectTransform>();
    inner.fill_parent();
    expect_rect(inner.screen_rect(), {{150, 150}, {750, 450}});
}

TEST(CanvasLayout, SetScreenPositionPutsThePivotOnThePoint) {
    UiScene scene({1920, 1080});
    auto& holder = scene.widget("holder", {300, 200}, {200, 200});
    // The holder is away from the screen's corner, so the point has to be turned into an offset
    // within the parent. 80x40 units are 120x60 px, half of them on each side of (1000, 600).
    auto& popup = scene.world.create_object("popup", &holder).add_component<RectTransform>();
    popup.size_delta = {80, 40};
    popup.set_screen_position({1000, 600});
    EXPECT_NEAR(popup.screen_position().x, 1000, 1e-3f);
    EXPECT_NEAR(popup.screen_position().y, 600, 1e-3f);
    expect_rect(popup.screen_rect(), {{940, 570}, {1060, 630}});
}

// A phone's notch and home indicator: the canvas lays out and takes touches
// inside the insets, and insets it cannot use leave the whole screen.
TEST(CanvasLayout, ControlsStayInsideTheScreensSafeInsets) {
    UiScene scene;
    auto screen = std::make_shared<engine::Screen>();
    screen->set_size({2532, 1170});
    scene.world.set_service<engine::Screen>(screen);
    // The fixture's own canvas has its size pinned; this one asks the screen.
    auto& root = scene.world.create_object("Phone Canvas");
    root.add_component<RectTransform>();
    auto& canvas = root.add_component<engine::Canvas>();
    auto& corner = scene.widget("corner", {0, 0}, {100, 100}, &root);
    const auto& button = corner.add_component<engine::Button>();

    struct Case {
        const char* what;
        engine::Screen::Insets insets;
        Rect safe;
    };
    // The unusable values come after the valid notch on the same screen, so they also show that
    // refused insets do not leave the previous ones in force. 1400 px is more than half the width,
    // 1266.
    const Case cases[] = {
        {"none", {}, {{0, 0}, {2532, 1170}}},
        {"notch left, indicator below", {141, 63, 0, 0}, {{141, 63}, {2532, 1170}}},
        {"not a number", {std::nanf(""), 0, 0, 0}, {{0, 0}, {2532, 1170}}},
        {"negative", {-5, 0, 0, 0}, {{0, 0}, {2532, 1170}}},
        {"more than half the screen", {1400, 0, 0, 0}, {{0, 0}, {2532, 1170}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen->set_insets(c.insets);
        expect_rect(canvas.screen_rect(), c.safe);
        const float scale = canvas.scale_factor();
        // The scale follows the safe height, not the full one: (1170 - 63) / 720 = 1.5375 with the
        // indicator, 1.625 without.
        EXPECT_NEAR(scale, (c.safe.max.y - c.safe.min.y) / 720.0f, 1e-4f);
        expect_rect(corner.get_component<RectTransform>()->screen_rect(),
                    {c.safe.min, c.safe.min + glm::vec2(100 * scale)});
        EXPECT_EQ(canvas.hit_test(c.safe.min + glm::vec2(1)), &button);
    }
}

// On a touch screen a control too small for a finger takes touches over a
// square the size of one, about its centre; a large one keeps its own.
TEST(CanvasLayout, ASmallControlTakesTouchesOverAFingersWidth) {
    UiScene scene;
    auto screen = std::make_shared<engine::Screen>();
    screen->set_size({1280, 720});
    scene.world.set_service<engine::Screen>(screen);
    auto& root = scene.world.create_object("Phone Canvas");
    root.add_component<RectTransform>();
    auto& canvas = root.add_component<engine::Canvas>();
    auto& small = scene.widget("small", {100, 100}, {40, 20}, &root);
    const auto& small_button = small.add_component<engine::Button>();
    auto& large = scene.widget("large", {600, 100}, {300, 200}, &root);
    large.add_component<engine::Button>();
    const auto& small_rect = *small.get_component<RectTransform>();
    const auto& large_rect = *large.get_component<RectTransform>();

    EXPECT_EQ(canvas.hit_test({100, 150}), nullptr) << "no touch screen: the drawn size";
    // No valid density has been set yet, so 0 shows that the value was not taken up.
    for (float refused : {std::nanf(""), -2.0f, 100.0f}) {
        screen->set_touch_density(refused);
        EXPECT_FLOAT_EQ(screen->smallest_target(), 0.0f) << refused;
    }

    screen->set_touch_density(3);
    // At density 3 the square is 144 px wide. The drawn button runs from (100, 100) to (140, 120);
    // its centre (120, 110) minus and plus 72 gives 48..192 and 38..182. The large button exceeds
    // 144 px both ways and keeps its rectangle.
    expect_rect(canvas.touch_rect(small_rect), {{48, 38}, {192, 182}});
    expect_rect(canvas.touch_rect(large_rect), large_rect.screen_rect());
    EXPECT_EQ(canvas.hit_test({100, 150}), &small_button) << "above the drawn button";
    EXPECT_EQ(canvas.hit_test({40, 150}), nullptr) << "beyond a finger's width";
}
