/*
 * Checks how touches become control events. The canvas is told of downs, moves and ups with a
 * finger id; the control under the finger at the down captures it and gets its later moves and its
 * release wherever they happen, unless the finger slides on to another control. Buttons report
 * through callback lists, which the tests write into a journal so that the order is checked too.
 * Sliders and scrollbars turn the captured drag into a clamped value and report its changes.
 */
#include "UiFixture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Slider.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Button;
using engine::Scrollbar;
using engine::Slider;
using ui_testing::UiScene;

namespace {

// Writes "name:press", "name:release" and "name:click" into a journal.
void record(Button& button, const std::string& name, std::vector<std::string>& journal) {
    // The lambdas keep a copy of the name but a reference to the journal, so the journal must live
    // as long as the button can call them.
    button.on_press.push_back([&journal, name] { journal.push_back(name + ":press"); });
    button.on_release.push_back([&journal, name] { journal.push_back(name + ":release"); });
    button.on_click.push_back([&journal, name] { journal.push_back(name + ":click"); });
}

using Journal = std::vector<std::string>;

} // namespace

// Members are built in declaration order, so the scene has to stand before the buttons made in it.
// left covers x 0..200 and gas x 1000..1200, both over y 0..200; a point such as (600, 100) is
// over neither.
class Pointers : public ::testing::Test {
protected:
    UiScene scene;
    engine::GameObject& left_object = scene.widget("left", {0, 0}, {200, 200});
    Button& left = left_object.add_component<Button>();
    Button& gas = scene.widget("gas", {1000, 0}, {200, 200}).add_component<Button>();
    Journal journal;

    void SetUp() override {
        record(left, "left", journal);
        record(gas, "gas", journal);
    }
};

TEST_F(Pointers, TwoFingersHoldTwoControlsIndependently) {
    EXPECT_TRUE(scene.canvas.pointer_down({100, 100}, 0));
    EXPECT_TRUE(scene.canvas.pointer_down({1100, 100}, 1));
    EXPECT_TRUE(left.pressed());
    EXPECT_TRUE(gas.pressed());
    EXPECT_EQ(journal, (Journal{"left:press", "gas:press"}));

    // Lifting the steering finger leaves the accelerator held.
    scene.canvas.pointer_up({100, 100}, 0);
    EXPECT_FALSE(left.pressed());
    EXPECT_TRUE(gas.pressed());
    scene.canvas.pointer_up({1100, 100}, 1);
    EXPECT_EQ(journal, (Journal{"left:press", "gas:press", "left:release", "left:click",
                                "gas:release", "gas:click"}));
}

TEST_F(Pointers, AClickNeedsTheReleaseOverTheButtonWhileInteractable) {
    // Slid off before lifting: released, not clicked.
    scene.canvas.pointer_down({100, 100}, 0);
    scene.canvas.pointer_move({600, 100}, 0);
    scene.canvas.pointer_up({600, 100}, 0);
    EXPECT_EQ(journal, (Journal{"left:press", "left:release"}));

    // Slid off and back: clicked.
    journal.clear();
    scene.canvas.pointer_down({100, 100}, 0);
    scene.canvas.pointer_move({600, 100}, 0);
    // No move brings the finger back: the position given to pointer_up decides whether it is a
    // click.
    scene.canvas.pointer_up({150, 150}, 0);
    EXPECT_EQ(journal, (Journal{"left:press", "left:release", "left:click"}));

    // Made non-interactable while held: released, not clicked.
    journal.clear();
    scene.canvas.pointer_down({100, 100}, 0);
    left.interactable = false;
    scene.canvas.pointer_up({100, 100}, 0);
    EXPECT_EQ(journal, (Journal{"left:press", "left:release"}));

    // Going down elsewhere and coming up on the button is no click either.
    journal.clear();
    left.interactable = true;
    EXPECT_FALSE(scene.canvas.pointer_down({600, 600}, 0));
    // Finger 0 captured nothing on its way down, so its release belongs to no control and returns
    // false.
    EXPECT_FALSE(scene.canvas.pointer_up({100, 100}, 0));
    EXPECT_TRUE(journal.empty());
}

TEST_F(Pointers, TwoFingersOnOneButtonPressAndReleaseItOnce) {
    scene.canvas.pointer_down({50, 50}, 0);
    scene.canvas.pointer_down({150, 150}, 1);
    EXPECT_EQ(left.pointer_count(), 2);
    scene.canvas.pointer_up({50, 50}, 0);
    EXPECT_TRUE(left.pressed());
    scene.canvas.pointer_up({150, 150}, 1);
    // The press comes with the first finger and the release with the last, but both fingers click:
    // lifting finger 0 counts as a click while finger 1 still holds the button.
    EXPECT_EQ(journal, (Journal{"left:press", "left:click", "left:release", "left:click"}));
}

TEST_F(Pointers, AHeldControlHiddenUnderTheFingerIsStillReleased) {
    scene.canvas.pointer_down({100, 100}, 0);
    // The capture outlasts hiding, so the release still reaches the button. The finger lifts where
    // the button was, yet that is no click.
    left_object.set_active(false);
    scene.canvas.pointer_up({100, 100}, 0);
    EXPECT_FALSE(left.pressed());
    EXPECT_EQ(journal, (Journal{"left:press", "left:release"}));
}

TEST_F(Pointers, CancellingReleasesEveryHeldControlWithoutClicks) {
    scene.canvas.pointer_down({100, 100}, 0);
    scene.canvas.pointer_down({1100, 100}, 3);
    scene.canvas.cancel_pointers();
    EXPECT_EQ(journal, (Journal{"left:press", "gas:press", "left:release", "gas:release"}));
    EXPECT_EQ(scene.canvas.captured_by(0), nullptr);
    // A finger lifted after the cancel finds its capture gone, so no control hears of it.
    EXPECT_FALSE(scene.canvas.pointer_up({100, 100}, 0));
}

// Steering pads and pedals slide: a thumb moves from one to the next without
// lifting; other controls keep the finger they took.
TEST_F(Pointers, AFingerSlidesFromOneHoldControlOntoTheNext) {
    Button& right = scene.widget("right", {220, 0}, {200, 200}).add_component<Button>();
    record(right, "right", journal);
    left.slides = true;
    right.slides = true;

    scene.canvas.pointer_down({100, 100}, 0);
    // (300, 100) lies in right, which spans x 220..420. The old control is released before the new
    // one is pressed, and it gets no click.
    scene.canvas.pointer_move({300, 100}, 0);
    EXPECT_FALSE(left.pressed());
    EXPECT_TRUE(right.pressed());
    EXPECT_EQ(scene.canvas.captured_by(0), &right);
    // Over a control that does not slide, or over nothing, the finger keeps what it holds.
    scene.canvas.pointer_move({1100, 100}, 0);
    scene.canvas.pointer_move({700, 600}, 0);
    EXPECT_TRUE(right.pressed());
    EXPECT_FALSE(gas.pressed());
    // Back over left, which slides, the finger is handed over again. Lifting it at (700, 600),
    // over nothing, gives a release without a click.
    scene.canvas.pointer_move({100, 100}, 0);
    scene.canvas.pointer_up({700, 600}, 0);
    EXPECT_EQ(journal, (Journal{"left:press", "left:release", "right:press", "right:release",
                                "left:press", "left:release"}));

    // A finger that went down on a control that does not slide stays on it.
    journal.clear();
    scene.canvas.pointer_down({1100, 100}, 1);
    scene.canvas.pointer_move({100, 100}, 1);
    EXPECT_TRUE(gas.pressed());
    EXPECT_FALSE(left.pressed());
    scene.canvas.pointer_up({100, 100}, 1);
    EXPECT_EQ(journal, (Journal{"gas:press", "gas:release"}));
}

TEST_F(Pointers, ACallbackBoundByNameCallsTheLiveComponentOnly) {
    auto& target = scene.world.create_object("target").add_component<Button>();
    int clicks = 0;
    target.on_click.push_back([&clicks] { ++clicks; });
    // The operation is found by its name. The target's own on_click counts the call, so the count
    // shows that the bound click runs that button's callbacks.
    left.on_click.push_back(Button::call(target, "click"));
    scene.canvas.pointer_down({100, 100}, 0);
    scene.canvas.pointer_up({100, 100}, 0);
    EXPECT_EQ(clicks, 1);

    scene.world.destroy(target.game_object());
    // A frame runs between destroying the target and the next click. The reference target must not
    // be used from here on; the test reads the counter alone.
    scene.world.step(1.0 / 60);
    scene.canvas.pointer_down({100, 100}, 0);
    scene.canvas.pointer_up({100, 100}, 0);
    EXPECT_EQ(clicks, 1);
}

TEST(SliderDrag, DraggingSetsTheValueClampedAndReportsEachChange) {
    UiScene scene;
    // 400 px wide from x = 100; range 10..50.
    auto& slider = scene.widget("slider", {100, 100}, {400, 40}).add_component<Slider>(10, 50);
    std::vector<float> changes;
    slider.on_value_changed.push_back([&changes](float v) { changes.push_back(v); });
    bool held = false;
    slider.on_press.push_back([&held] { held = true; });
    slider.on_release.push_back([&held] { held = false; });

    scene.canvas.pointer_down({300, 120}, 0); // the middle
    EXPECT_TRUE(held);
    scene.canvas.pointer_move({900, 500}, 0); // far past the right end, off the slider
    scene.canvas.pointer_move({900, 600}, 0); // still the maximum: no change
    scene.canvas.pointer_move({0, 120}, 0);   // past the left end
    scene.canvas.pointer_up({0, 120}, 0);
    EXPECT_FALSE(held);
    // The middle is (300 - 100) / 400 = 0.5 of a range of 40, plus 10, so 30. Four positions give
    // three reports because the second move leaves the value at 50.
    EXPECT_EQ(changes, (std::vector<float>{30, 50, 10}));
    EXPECT_FLOAT_EQ(slider.value(), 10);
}

TEST(SliderValue, SetValueClampsAndNotifiesOnlyOnChange) {
    UiScene scene;
    auto& slider = scene.widget("s", {0, 0}, {100, 10}).add_component<Slider>(0, 100);
    int notified = 0;
    slider.on_value_changed.push_back([&notified](float) { ++notified; });
    slider.set_value(150);
    EXPECT_FLOAT_EQ(slider.value(), 100);
    slider.set_value(100);
    slider.set_value_without_notify(-5);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    EXPECT_EQ(notified, 1);

    slider.set_max_value(10); // narrowing clamps quietly
    slider.set_value(7.6f);
    slider.set_whole_numbers(true);
    EXPECT_FLOAT_EQ(slider.value(), 8);
    // The first narrowing left 0 as it was; this one takes 8 down to 5. Neither that nor the
    // rounding of 7.6 notifies, so the two reports come from set_value(150) and set_value(7.6).
    slider.set_max_value(5);
    EXPECT_FLOAT_EQ(slider.value(), 5);
    EXPECT_EQ(notified, 2);
}

TEST(ScrollbarDrag, TheHandleCentreFollowsThePointerWithinTheBar) {
    UiScene scene;
    // 300 px bar from x = 0, handle a third of it: the centre travels 50..250.
    auto& bar = scene.widget("music", {0, 0}, {300, 30}).add_component<Scrollbar>(0.5f);
    bar.set_handle_size(1.0f / 3.0f);
    std::vector<float> changes;
    bar.on_value_changed.push_back([&changes](float v) { changes.push_back(v); });
    scene.canvas.pointer_down({100, 15}, 0);
    scene.canvas.pointer_move({20, 15}, 0);
    scene.canvas.pointer_move({290, 15}, 0);
    scene.canvas.pointer_up({290, 15}, 0);
    ASSERT_EQ(changes.size(), 3u);
    // The handle's centre goes under the pointer: (100 - 50) / 200 = 0.25. Pointers at 20 and 290
    // lie outside the travel, so the value stops at 0 and 1.
    EXPECT_NEAR(changes[0], 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(changes[1], 0.0f);
    EXPECT_FLOAT_EQ(changes[2], 1.0f);
    const auto handle = bar.handle_rect({{0, 0}, {300, 30}});
    EXPECT_NEAR(handle.min.x, 200, 1e-3f);
    EXPECT_NEAR(handle.max.x, 300, 1e-3f);

    // A vertical bar filled from the top reverses the axis.
    bar.direction = engine::SlideDirection::TopToBottom;
    auto& rect = *bar.game_object().get_component<engine::RectTransform>();
    rect.size_delta = {30, 300};
    // The bar now spans y 0..300 and the centre travels 50..250, so 250 is the top end. The value
    // was 1 before; measured from the top it becomes 0.
    scene.canvas.pointer_down({15, 250}, 1);
    scene.canvas.pointer_up({15, 250}, 1);
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
}
