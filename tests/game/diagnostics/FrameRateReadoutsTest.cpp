/*
 * Checks the two frame rate displays, one drawn as an overlay label and one written into a text
 * widget, and the switch that shows or hides both. The tests run a headless platform at a chosen
 * frame time and then compare the label texts, the overlay's list or the counter's own field. The
 * fixture's platform is new for each test, and a second one is made where worlds must not affect
 * each other.
 */
#include "game/scenes/FrameRateReadouts.hpp"

#include "engine/input/Input.hpp"
#include "engine/ui/GuiOverlay.hpp"
#include "engine/ui/Text.hpp"
#include "game/diagnostics/FPSCounter.hpp"
#include "game/diagnostics/FPSscript.hpp"
#include "game/diagnostics/FrameRateToggle.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class FrameRateReadoutsTest : public ::testing::Test {
protected:
    engine::World& world() { return headless.world(); }
    // The value is read by name through the component's field table. counter is null until
    // counter_with_label() has run, so that call has to come first.
    int readout() const { return counter->type().find_field("m_CurrentFps")->read(*counter); }

    // The label is attached before any frame runs, so the counter has its text widget from its
    // first update on.
    game::FPSCounter& counter_with_label() {
        auto& object = world().create_object("FPS Counter");
        auto& label = object.add_component<engine::Text>();
        counter = &object.add_component<game::FPSCounter>();
        counter->m_Text = engine::handle_of(label);
        return *counter;
    }

    platform::HeadlessPlatform headless;
    // Points into the world of the platform above and owns nothing.
    game::FPSCounter* counter = nullptr;
};

TEST_F(FrameRateReadoutsTest, TheSmoothedTimeStartsFromZeroAndSettlesOnTheFrameTime) {
    game::FPSscript script;
    // The first step takes a tenth of 16.67 ms, which is 1.67 ms and so 600 frames a second.
    script.frame_displayed(1.0f / 60.0f);
    EXPECT_EQ(script.label_text(), "1.7 ms (600 fps)") << "a tenth of the frame time at first";
    // Each step closes a tenth of the remaining gap. After 201 steps 0.9^201 of it is left, far
    // too little to show in the rounded text.
    for (int i = 0; i < 200; ++i) {
        script.frame_displayed(1.0f / 60.0f);
    }
    EXPECT_EQ(script.label_text(), "16.7 ms (60 fps)");
    // With a smoothed time of zero there is nothing to divide by, so a dash takes the place of the
    // rate.
    EXPECT_EQ(game::FPSscript().label_text(), "0.0 ms (- fps)") << "no rate before any frame";
}

TEST_F(FrameRateReadoutsTest, TheOverlayLabelScalesWithTheScreenHeight) {
    struct Case {
        glm::vec2 screen;
        float line;
    };
    // The line height is two percent of the screen height, cut to a whole number: 21.6 gives 21,
    // 14.4 gives 14 and 4.8 gives 4. Rounding would give 22 and 5 for the first and the last.
    for (const Case& c : {Case{{1920, 1080}, 21}, Case{{1280, 720}, 14}, Case{{320, 240}, 4}}) {
        headless.screen().set_size(c.screen);
        auto& object = world().create_object("FPS");
        object.add_component<game::FPSscript>();
        headless.run_frames(1);
        const auto& labels = world().service<engine::GuiOverlay>()->labels();
        ASSERT_EQ(labels.size(), 1u);
        const auto& label = labels.front();
        EXPECT_EQ(label.rect.x, 0);
        EXPECT_EQ(label.rect.y, 0);
        EXPECT_EQ(label.rect.width, c.screen.x);
        EXPECT_EQ(label.rect.height, c.line);
        EXPECT_EQ(label.style.font_size, static_cast<int>(c.line));
        EXPECT_EQ(label.style.alignment, engine::TextAlignment::UpperLeft);
        EXPECT_EQ(label.style.color, glm::vec4(0, 0, 0.5f, 1));
        // The object is destroyed and a frame run so that its label is gone before the next size.
        // Otherwise the next pass would find two labels.
        world().destroy(object);
        headless.run_frames(1);
    }
}

TEST_F(FrameRateReadoutsTest, ASteadySixtyReadsSixtyTwiceASecond) {
    auto& fps = counter_with_label();
    headless.run_frames(60 * 3);
    EXPECT_EQ(readout(), 60);
    EXPECT_EQ(fps.m_Text->text, "60 FPS");
}

TEST_F(FrameRateReadoutsTest, AfterAStallEachFrameClosesAWindowUntilTheClockIsCaughtUp) {
    counter_with_label();
    headless.run_frames(120);
    ASSERT_EQ(readout(), 60);
    // The rules let go of most of a two-second stall; the readout counts it.
    headless.set_frame_time(2.0);
    // The counter closes a window every half second, and a window holding a single frame reads 1 /
    // 0.5 = 2. Two stalled seconds leave several windows overdue, and each of the next frames
    // closes just one of them.
    headless.run_frames(1);
    headless.set_frame_time(1.0 / 60.0);
    for (int frame = 0; frame < 3; ++frame) {
        headless.run_frames(1);
        EXPECT_EQ(readout(), 2) << "frame " << frame << " counted alone";
    }
    // A whole second is long enough for a full window of ordinary frames to close.
    headless.run_frames(60);
    EXPECT_EQ(readout(), 60) << "normal again";
}

TEST_F(FrameRateReadoutsTest, HiddenUntilF3OrTheLaunchOptionShowsThem) {
    game::add_frame_rate_readouts(world());
    // Seventy frames are more than a second, so the hidden counter has closed at least one window
    // by now.
    headless.run_frames(70);
    auto* label = world().find("FPS Counter")->get_component<engine::Text>();
    auto& overlay = *world().service<engine::GuiOverlay>();
    EXPECT_FALSE(label->enabled());
    EXPECT_TRUE(overlay.labels().empty());
    EXPECT_EQ(label->text, "60 FPS") << "it counts while hidden";

    // The key is held over one whole frame, the one in which the switch sees it, and let go after
    // that.
    headless.input().press(engine::Key::F3);
    headless.run_frames(1);
    headless.input().release(engine::Key::F3);
    EXPECT_TRUE(label->enabled());
    EXPECT_EQ(overlay.labels().size(), 1u);

    // Made while the first platform still has its readouts showing, so a choice shared between
    // worlds would turn up here.
    platform::HeadlessPlatform other;
    game::add_frame_rate_readouts(other.world());
    other.run_frames(1);
    EXPECT_FALSE(other.world().find("FPS Counter")->get_component<engine::Text>()->enabled())
        << "F3 chose for its own world only";
}

// This is a plain TEST because the fixture would build its own platform before the option is
// given.
TEST(FrameRateLaunchOption, ShowsTheReadoutsOfTheWorldMadeAfterIt) {
    ASSERT_FALSE(game::LaunchOptions::pending().set("show-fps", ""));
    // Asking for the readouts does not count as choosing a run to start.
    EXPECT_FALSE(game::LaunchOptions::pending().chooses_a_run());
    platform::HeadlessPlatform fresh;
    game::add_frame_rate_readouts(fresh.world());
    fresh.run_frames(1);
    EXPECT_TRUE(fresh.world().find("FPS Counter")->get_component<engine::Text>()->enabled());
}

} // namespace
