/*
 * Asks a canvas which control lies under a point and checks the answer for overlaps, hidden or
 * unusable controls, blocking graphics and scaled screens. The fixture builds two overlapping
 * buttons in a UiScene, and its tests change flags or add widgets on top and then call hit_test
 * again. Widgets added later in the hierarchy win, so the order in which a test creates them
 * decides the expected result. The scaling and canvas tests build scenes of their own.
 */
#include "UiFixture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <gtest/gtest.h>

using engine::Button;
using engine::Image;
using engine::Text;
using ui_testing::UiScene;

// Two buttons overlapping in 100..150 x 100..150; "upper" comes later in the
// hierarchy, so it is drawn on top.
class HitTest : public ::testing::Test {
protected:
    UiScene scene;
    // Members are initialised in declaration order, so the scene exists before its widgets, and
    // lower is created before upper, which puts upper on top.
    engine::GameObject& lower_object = scene.widget("lower", {50, 50}, {100, 100});
    Button& lower = lower_object.add_component<Button>();
    engine::GameObject& upper_object = scene.widget("upper", {100, 100}, {100, 100});
    Button& upper = upper_object.add_component<Button>();
    const glm::vec2 overlap{120, 120};
};

TEST_F(HitTest, TheLaterWidgetInTheHierarchyIsOnTop) {
    EXPECT_EQ(scene.canvas.hit_test(overlap), &upper);
    EXPECT_EQ(scene.canvas.hit_test({60, 60}), &lower);
    EXPECT_EQ(scene.canvas.hit_test({180, 180}), &upper);
    EXPECT_EQ(scene.canvas.hit_test({10, 10}), nullptr);
    // Right and top edges belong to the neighbour, not to the widget.
    EXPECT_EQ(scene.canvas.hit_test({200, 150}), nullptr);
}

TEST_F(HitTest, InactiveDisabledAndNonInteractableControlsLetTouchesThrough) {
    struct Case {
        const char* what;
        void (*change)(engine::GameObject&, Button&);
    };
    const Case cases[] = {
        {"object inactive", [](engine::GameObject& o, Button&) { o.set_active(false); }},
        {"component disabled", [](engine::GameObject&, Button& b) { b.set_enabled(false); }},
        {"not interactable", [](engine::GameObject&, Button& b) { b.interactable = false; }},
    };
    // The changes are undone after each case so that the next one tests its own flag alone. The
    // point 180,180 is covered by upper but not by lower, so nothing is left there to be hit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(upper_object, upper);
        EXPECT_EQ(scene.canvas.hit_test(overlap), &lower);
        EXPECT_EQ(scene.canvas.hit_test({180, 180}), nullptr);
        upper_object.set_active(true);
        upper.set_enabled(true);
        upper.interactable = true;
        EXPECT_EQ(scene.canvas.hit_test(overlap), &upper);
    }
}

TEST_F(HitTest, AnInactiveParentHidesItsControls) {
    auto& panel = scene.widget("panel", {0, 0}, {1280, 720});
    // Created last and placed at 100..200, this button covers upper until its parent is switched
    // off.
    auto& inside = scene.widget("inside", {100, 100}, {100, 100}, &panel).add_component<Button>();
    EXPECT_EQ(scene.canvas.hit_test(overlap), &inside);
    panel.set_active(false);
    EXPECT_EQ(scene.canvas.hit_test(overlap), &upper);
}

TEST_F(HitTest, APanelBackgroundBlocksWhatIsBehindItButALabelDoesNot) {
    // Text starts with touch_target off and Image with it on, so a label over the whole screen
    // lets touches through until told otherwise, while a cover image stops them at once.
    auto& label = scene.widget("label", {0, 0}, {1280, 720}).add_component<Text>("Paused");
    EXPECT_EQ(scene.canvas.hit_test(overlap), &upper);
    label.touch_target = true;
    EXPECT_EQ(scene.canvas.hit_test(overlap), nullptr);
    label.touch_target = false;

    auto& cover = scene.widget("cover", {0, 0}, {1280, 720}).add_component<Image>();
    EXPECT_EQ(scene.canvas.hit_test(overlap), nullptr);
    cover.touch_target = false;
    EXPECT_EQ(scene.canvas.hit_test(overlap), &upper);
}

TEST_F(HitTest, ATouchTargetInsideAControlReachesTheControl) {
    // A mission button whose touchable area is a larger image inside it.
    auto& mission = scene.widget("mission", {400, 400}, {50, 50});
    auto& button = mission.add_component<Button>();
    // The image spans 400..550 while the button's own rectangle ends at 450, so the point 520,520
    // is found through the child and passed up to the button.
    auto& image = scene.widget("art", {0, 0}, {150, 150}, &mission).add_component<Image>();
    EXPECT_EQ(scene.canvas.hit_test({520, 520}), &button);
    button.interactable = false;
    EXPECT_EQ(scene.canvas.hit_test({520, 520}), nullptr);
    image.touch_target = false;
    EXPECT_EQ(scene.canvas.hit_test({520, 520}), nullptr);
}

TEST(HitTestScaling, TheSameLayoutIsHitAtTheScaledPlaceOnALargerScreen) {
    UiScene small({1280, 720});
    UiScene large({1920, 1080});
    for (UiScene* scene : {&small, &large}) {
        auto& object = scene->world.create_object("accelerate", &scene->root);
        auto& rect = object.add_component<engine::RectTransform>();
        // Anchor and pivot sit in the bottom right corner, so the right edge is 1280 - 20 = 1260.
        // At 1920 x 1080 the layout is scaled by 1.5, which gives 1920 - 30 = 1890 and a width of
        // 150.
        rect.set_anchors({1, 0}, {1, 0});
        rect.pivot = {1, 0};
        rect.anchored_position = {-20, 20};
        rect.size_delta = {100, 100};
        object.add_component<Button>();
    }
    // 720p: x 1160..1260, y 20..120. 1080p: x 1740..1890, y 30..180.
    EXPECT_NE(small.canvas.hit_test({1200, 100}), nullptr);
    EXPECT_EQ(small.canvas.hit_test({1265, 100}), nullptr);
    EXPECT_NE(large.canvas.hit_test({1750, 170}), nullptr);
    EXPECT_EQ(large.canvas.hit_test({1200, 100}), nullptr);
    EXPECT_EQ(large.canvas.hit_test({1895, 100}), nullptr);
}

TEST(HitTestCanvas, ADisabledCanvasTakesNoTouches) {
    UiScene scene;
    scene.widget("b", {0, 0}, {100, 100}).add_component<Button>();
    EXPECT_NE(scene.canvas.hit_test({50, 50}), nullptr);
    scene.canvas.set_enabled(false);
    EXPECT_EQ(scene.canvas.hit_test({50, 50}), nullptr);
    EXPECT_FALSE(scene.canvas.pointer_down({50, 50}, 0));
}
