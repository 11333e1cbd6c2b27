// The run's screens as a finger meets them: each control, found where the
// screen files put it and pressed through the canvas, reaches the run
// operation it stands for.
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScreenLoader.hpp"
#include "game/core/RankPromotion.hpp"
#include "support/GameplayFixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every touch goes through the run's Canvas at a widget's centre, so a covered or unavailable
// control shows up as a refused press. Paths start below the canvas, with the panel's name first.
class GameplayScreens : public testing_support::GameplayFixture {
protected:
    // down and up pass the same id, so a release belongs to the press before it.
    static constexpr int finger = 3;

    // Looked up on each call and not kept, because RESTART reloads the run in the middle of a
    // test.
    engine::GameObject& canvas() { return *run().RunningScreenGUI->parent(); }

    // A missing widget fails the test and gives (-1, -1), a point off the screen, instead of
    // dereferencing null. A hidden one also fails but still gives its centre.
    glm::vec2 centre_of(const char* path) {
        auto* widget = engine::ScreenLoader::find_path(canvas(), path);
        EXPECT_NE(widget, nullptr) << path;
        EXPECT_TRUE(widget && widget->active_in_hierarchy()) << path << " is not on screen";
        return widget ? widget->get_component<engine::RectTransform>()->screen_rect().centre()
                      : glm::vec2(-1.0f);
    }
    // Returns whether the canvas took the touch. As centre_of insists the widget is showing,
    // EXPECT_FALSE(down(...)) means "visible but refusing", and a hidden control can't pass for a
    // refusing one.
    bool down(const char* path) {
        return canvas().get_component<engine::Canvas>()->pointer_down(centre_of(path), finger);
    }
    // The centre is worked out again here, so a control that its own press hides would fail the
    // test on release.
    void up(const char* path) {
        canvas().get_component<engine::Canvas>()->pointer_up(centre_of(path), finger);
    }
    void tap(const char* path) {
        EXPECT_TRUE(down(path)) << path << " took no touch";
        up(path);
    }
    // Gives an empty string before anything is logged, so a comparison fails cleanly instead of
    // reading back() of an empty list.
    std::string last_event() {
        const auto& events = platform->analytics().events();
        return events.empty() ? std::string() : events.back().name;
    }
    // A panel that is switched on under a hidden parent counts as not shown, and so does an empty
    // handle.
    bool shown(const engine::Handle<engine::GameObject>& panel) {
        return panel && panel->active_in_hierarchy();
    }
};

TEST_F(GameplayScreens, EachHoldControlDrivesItsOwnInputOnlyWhileHeld) {
    start({{"mode", "one-way"}, {"control", "buttons"}});
    frames(2);
    auto& gm = run();
    const struct {
        const char* path;
        bool game::GameManager::*input;
    } holds[] = {
        {"RunningScreenGUI/Steering Buttons/Left", &game::GameManager::Left},
        {"RunningScreenGUI/Steering Buttons/Right", &game::GameManager::Right},
        {"RunningScreenGUI/Accelerate", &game::GameManager::Acceleration},
        {"RunningScreenGUI/Brake", &game::GameManager::Brake},
        {"RunningScreenGUI/Boost", &game::GameManager::NOS},
        {"RunningScreenGUI/Horn", &game::GameManager::Horn},
    };
    // Each press is checked against all six inputs: holding Left expects Left true and the other
    // five false. No frame runs in between, so the touch itself must set the flag.
    for (const auto& hold : holds) {
        ASSERT_TRUE(down(hold.path)) << hold.path;
        for (const auto& other : holds) {
            EXPECT_EQ(gm.*other.input, other.input == hold.input)
                << "holding " << hold.path << ", " << other.path;
        }
        // Without this release the input would still be on in the next round and fail its
        // comparison.
        up(hold.path);
        EXPECT_FALSE(gm.*hold.input) << hold.path << " let go";
    }
}

TEST_F(GameplayScreens, TheDrivingDisplayAndThePausePanelReachTheirOperations) {
    start({{"mode", "one-way"}, {"control", "buttons"}});
    frames(2);
    tap("RunningScreenGUI/Camera");
    EXPECT_EQ(last_event(), "GamePlay_HoodCam");

    tap("RunningScreenGUI/Pause");
    EXPECT_TRUE(shown(run().PausePanel));
    EXPECT_EQ(last_event(), "GamePlay_Pause");
    EXPECT_FALSE(down("RunningScreenGUI/Accelerate")) << "the pause panel covers the pedals";
    EXPECT_FALSE(run().Acceleration);

    // Driving by buttons, only the other choice can be taken.
    EXPECT_FALSE(down("PausePanel/Pause Box/Control Buttons"));
    // Entry 1 of ControlPanels goes with tilt and entry 0 with buttons. Choosing tilt is also what
    // lets the Control Buttons choice, refused just above, take the next tap.
    tap("PausePanel/Pause Box/Control Tilt");
    EXPECT_TRUE(run().ControlPanels[1]->active_self());
    EXPECT_FALSE(run().ControlPanels[0]->active_self());
    tap("PausePanel/Pause Box/Control Buttons");
    EXPECT_TRUE(run().ControlPanels[0]->active_self());

    tap("PausePanel/Pause Box/Resume");
    EXPECT_FALSE(shown(run().PausePanel));
    EXPECT_FLOAT_EQ(run().time().time_scale, 1.0f);

    tap("RunningScreenGUI/Pause");
    tap("PausePanel/Pause Box/Exit");
    EXPECT_EQ(last_event(), "GamePlay_Pause") << "MENU asks first";
    tap("PausePanel/Leave Dialog/Box/Answers/Leave");
    EXPECT_EQ(last_event(), "GamePlay_Pause_BackToMainMenu");
}

TEST_F(GameplayScreens, RestartAndMenuAskOnceByPointerKeyAndPad) {
    // One frame sees the key down and one sees it up, so a later press of the same key counts as
    // new.
    const auto press = [this](engine::Key key) {
        platform->input().press(key);
        frames(1);
        platform->input().release(key);
        frames(1);
    };
    const auto dialog = [this] {
        return engine::ScreenLoader::find_path(canvas(), "PausePanel/Leave Dialog");
    };
    start({{"mode", "one-way"}, {"control", "buttons"}});
    frames(2);
    // A marker: a reloaded run starts at 0, so a score still at 100 shows that nothing was
    // restarted.
    run().score = 100;

    // STAY by pointer, B or Back by pad: the run and its pause stay as they were.
    tap("RunningScreenGUI/Pause");
    // Both buttons open the same dialog. Each round opens it twice, closing it first with Stay and
    // then with Back, which must leave the pause panel standing.
    for (const char* leave : {"PausePanel/Pause Box/Restart", "PausePanel/Pause Box/Exit"}) {
        SCOPED_TRACE(leave);
        tap(leave);
        ASSERT_TRUE(dialog()->active_in_hierarchy());
        EXPECT_EQ(last_event(), "GamePlay_Pause") << "nothing left yet";
        tap("PausePanel/Leave Dialog/Box/Answers/Stay");
        EXPECT_FALSE(dialog()->active_self());
        tap(leave);
        press(engine::Key::Back);
        EXPECT_FALSE(dialog()->active_self());
        EXPECT_TRUE(shown(run().PausePanel));
        EXPECT_FLOAT_EQ(run().score, 100.0f) << "the same run";
    }

    // Resumed with the question open, the next pause starts without it.
    tap("PausePanel/Pause Box/Restart");
    // P resumes the run while the dialog is still open; the next pause would show the question
    // again if its own active flag stayed on.
    press(engine::Key::P);
    EXPECT_FALSE(shown(run().PausePanel));
    tap("RunningScreenGUI/Pause");
    EXPECT_FALSE(dialog()->active_self());

    // Return answers LEAVE; RESTART then reloads the run.
    tap("PausePanel/Pause Box/Restart");
    ASSERT_TRUE(dialog()->active_in_hierarchy());
    // Any score other than 0 would do, so that the 0 expected below can come only from a fresh
    // run.
    run().score = 2564;
    press(engine::Key::Return);
    frames(1);
    std::vector<std::string> names;
    for (const auto& event : platform->analytics().events()) {
        names.push_back(event.name);
    }
    // RESTART has been tapped four times by now: twice in the loop, once before P and once before
    // Return. A count of 1 shows that just the confirmed one was logged.
    EXPECT_EQ(std::count(names.begin(), names.end(), "GamePlay_Pause_Restart"), 1);
    EXPECT_FLOAT_EQ(run().score, 0.0f) << "a fresh run";
    EXPECT_FALSE(shown(run().PausePanel));
}

TEST_F(GameplayScreens, TheReviveOfferAndTheResultsReachTheirOperations) {
    start({{"mode", "free-ride"}});
    frames(2);
    hit_traffic(120);
    // The offer opens after a wait, not at the moment of the crash.
    seconds(3.1);
    ASSERT_TRUE(shown(run().RevivePanel));
    tap("RevivePanel/Revive Box/Watch Video");
    EXPECT_EQ(last_event(), "Revive");
    frames(1);
    // No video is loaded: the message says so, and closing it goes back to the offer.
    ASSERT_TRUE(shown(run().RevivePanel));
    tap("AdNotAvailablePanel/Not Available Box/Close");
    frames(1);
    ASSERT_TRUE(shown(run().RevivePanel));
    tap("RevivePanel/Revive Box/No Thanks");
    ASSERT_TRUE(run().IsGameOver) << "declining ends the run";
    // The results get a frame to set themselves up before they are touched.
    frames(1);

    ASSERT_TRUE(shown(run().GameOverScreen));
    tap("GameOverScreen/Get1000Cash_btn");
    EXPECT_EQ(last_event(), "GameOver__RewadedVideo");
    // No video is loaded: the notice covers the results until it is closed.
    EXPECT_FALSE(down("GameOverScreen/Results Exit"));
    tap("AdNotAvailablePanel/Not Available Box/Close");
    EXPECT_FALSE(shown(game::RankPromotion::RP->AdNot_Panel));
    // The notice is already closed here, so the refusal comes from the button itself and not from
    // something covering it.
    EXPECT_FALSE(down("GameOverScreen/Get1000Cash_btn")) << "one request per results screen";
    tap("GameOverScreen/Results Exit");
    EXPECT_EQ(last_event(), "GamePlay_GameOver_BackToMainMenu");
}

} // namespace
