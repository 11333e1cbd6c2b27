/*
 * Checks that a label drawn from a component's on_gui lives for one frame: stepping the world
 * calls on_gui, the overlay service collects the label, and the next step replaces it, so the test
 * reads the labels after stepping.
 */
#include "engine/ui/GuiOverlay.hpp"

#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using engine::GuiOverlay;

namespace {

class Readout : public engine::Component {
    ENGINE_COMPONENT(Readout)
public:
    int frame = 0;
    void on_gui() override {
        world().service<GuiOverlay>()->label(
            {0, 0, 1920, 21}, "frame " + std::to_string(++frame),
            {engine::TextAlignment::UpperLeft, 21, {0, 0, 0.5f, 1}});
    }
};

} // namespace

TEST(GuiOverlay, HoldsTheLabelsOfTheLastFrameOnly) {
    engine::World world;
    auto& overlay = GuiOverlay::install(world);
    EXPECT_EQ(&GuiOverlay::install(world), &overlay);
    auto& readout = world.create_object("fps").add_component<Readout>();

    world.step(1.0 / 60);
    world.step(1.0 / 60);
    ASSERT_EQ(overlay.labels().size(), 1u);
    EXPECT_EQ(overlay.labels()[0].text, "frame 2");
    EXPECT_EQ(overlay.labels()[0].style.font_size, 21);

    readout.set_enabled(false);
    world.step(1.0 / 60);
    EXPECT_TRUE(overlay.labels().empty());
}

TEST(GuiOverlay, RectanglesFromTheTopConvertToCanvasSpace) {
    const engine::GuiRect top_bar{0, 0, 1920, 21};
    EXPECT_EQ(top_bar.to_screen(1080), (engine::Rect{{0, 1059}, {1920, 1080}}));
    // GuiRect holds x, y, width and height with y counted down from the top; the canvas counts up,
    // so on a 720 high screen the lower edge is 720 - 100 - 20 = 600.
    const engine::GuiRect box{10, 100, 50, 20};
    EXPECT_EQ(box.to_screen(720), (engine::Rect{{10, 600}, {60, 620}}));
}
