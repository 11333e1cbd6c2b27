// Animation states as the player sees them in a window: the indicator lamps
// of a car changing lane flash on screen, and a close-call pop-up rises and
// fades. Each check compares the same moment with the thing in question
// hidden, so it proves that very thing reached the screen.
#include "WindowSupport.hpp"
#include "engine/animation/AnimationController.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/core/GameManager.hpp"
#include "game/presentation/PopUpStack.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/vehicle/PlayerMovement.hpp"
#include "game/world/ChangeLane.hpp"
#include "game/world/TrafficMovement.hpp"
#include "game/world/TrafficSpawner.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <algorithm>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Pixels = std::vector<std::uint8_t>;

// Half open: the loops run x0 up to but not including x1, and y0 up to but not including y1, so
// the full picture is {0, 0, width, height} and a box whose end is not past its start holds no
// pixels.
struct Box {
    int x0, y0, x1, y1; // rows from the top
};

class AnimationWindow : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the desktop
    // without checking that it was made.
    void SetUp() override {
        auto game = game::hooks();
        // argv holds a bare pointer into this string, so the string has to stay alive until
        // parse() returns.
        const std::string& data = window_support::data_dir();
        const char* argv[] = {"animation_window", "--map",      "1",          "--seed", "7",
                              "--data-dir",       data.c_str(), "--no-sound", "--msaa", "4"};
        const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
        ASSERT_FALSE(problem) << *problem;
        // Set after parse() and before the platform is built from the options, so nothing on the
        // command line replaces it.
        options.frames = 1; // the fixed frame clock
        desktop = std::make_unique<platform::DesktopPlatform>(options, game);
        // The road gets no random traffic during a test. A passing car could cover the lamps or
        // lights whose pixels are counted.
        for (auto* spawner : world().find_components<game::TrafficSpawner>()) {
            spawner->set_enabled(false);
        }
        frames(30);
    }

    engine::World& world() { return desktop->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            desktop->frame();
        }
    }
    // Draws without calling frame(), so two calls around a change of visibility show the same
    // moment of the game and differ just by that change.
    Pixels drawn() {
        desktop->draw();
        return desktop->read_pixels();
    }
    void save(const char* name) { window_support::save_shot(*desktop, name); }
    // Counts the pixels in the box whose red, green and blue differences add up to more than 40. A
    // grey pixel going from 100 to 115 in each channel differs by 45 and counts; going to 113
    // gives 39 and does not.
    int changed(const Pixels& a, const Pixels& b, Box box) const {
        const glm::ivec2 size = desktop->drawable_size();
        // Callers add margins that can reach past the window, so the box is cut to the picture
        // before any index is formed. The far edges may equal the size because they are exclusive.
        box = {std::clamp(box.x0, 0, size.x), std::clamp(box.y0, 0, size.y),
               std::clamp(box.x1, 0, size.x), std::clamp(box.y1, 0, size.y)};
        int count = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                // Three bytes a pixel, rows packed from the top. With a width of 1280, the pixel x
                // = 2, y = 1 starts at byte (1280 + 2) * 3 = 3846.
                const auto i = static_cast<std::size_t>((y * size.x + x) * 3);
                count += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                                     std::abs(a[i + 2] - b[i + 2]) >
                                 40
                             ? 1
                             : 0;
            }
        }
        return count;
    }
    // Pixels that change when the parts are hidden, in their screen box.
    int shown_by(const std::vector<engine::MeshRenderer*>& parts) {
        auto* camera = engine::Camera::main(world());
        const glm::vec2 size(desktop->drawable_size());
        // Starts inside out so that the first part sets both corners. With no parts it stays
        // inside out, the clamp in changed() leaves nothing to loop over, and the result is 0.
        glm::vec2 lo(1e9f), hi(-1e9f);
        std::vector<bool> was;
        for (auto* part : parts) {
            const glm::vec3 at =
                camera->world_to_screen(part->game_object().transform_point(part->centre), size);
            // Just the centre of a part is projected, so the 12 pixels on each side make room for
            // its extent.
            lo = glm::min(lo, glm::vec2(at) - 12.0f);
            hi = glm::max(hi, glm::vec2(at) + 12.0f);
            was.push_back(part->enabled());
        }
        // Screen points count y upwards and picture rows count downwards, so the highest point
        // gives the first row: at a height of 720, y from 460 to 500 becomes rows 220 to 260.
        const Box box{static_cast<int>(lo.x), static_cast<int>(size.y - hi.y),
                      static_cast<int>(hi.x), static_cast<int>(size.y - lo.y)};
        const Pixels with = drawn();
        for (auto* part : parts) {
            part->set_enabled(false);
        }
        const Pixels without = drawn();
        // Each part gets back its own earlier state, so one that was already off is not switched
        // on by the measurement.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            parts[i]->set_enabled(was[i]);
        }
        return changed(with, without, box);
    }

    // Takes the camera from its follower and puts it behind and left of the
    // object, close enough that lamps are a good many pixels.
    void look_at(const engine::GameObject& object, glm::vec3 from) {
        for (auto* follower : world().find_components_by_type("cameraMovement")) {
            follower->set_enabled(false);
        }
        auto& camera = engine::Camera::main(world())->game_object();
        const glm::vec3 target = object.position() + glm::vec3(0.0f, 0.9f, 0.0f);
        const glm::vec3 eye = object.position() + from;
        camera.set_position(eye);
        camera.set_rotation(glm::quatLookAtLH(glm::normalize(target - eye), glm::vec3(0, 1, 0)));
    }

    // Declared before the desktop so that it is destroyed after it.
    platform::DesktopOptions options;
    std::unique_ptr<platform::DesktopPlatform> desktop;
};

std::vector<engine::MeshRenderer*> lamps(engine::GameObject& car, const char* side) {
    return car.find_child("Indicators")
        ->find_child(side)
        ->get_components_in_children<engine::MeshRenderer>(true);
}

// Takes all the lamps of a side together: with some on and some off, the side is neither lit nor
// dark.
bool lit(const std::vector<engine::MeshRenderer*>& side) {
    return std::all_of(side.begin(), side.end(), [](auto* lamp) { return lamp->enabled(); });
}

bool dark(const std::vector<engine::MeshRenderer*>& side) {
    return std::none_of(side.begin(), side.end(), [](auto* lamp) { return lamp->enabled(); });
}

} // namespace

TEST_F(AnimationWindow, ALaneChangingCarFlashesItsIndicatorOnScreen) {
    auto* spawner = world().find_component<game::TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    auto& player = *game::GameManager::GM->Player;
    auto& car = world().instantiate(spawner->TrafficTemplates.at(1),
                                    {2.5f, 0.0f, player.position().z + 60.0f},
                                    glm::quat(1, 0, 0, 0), spawner->Parent.get());
    // The new car lives through one frame before its speed is overwritten, so the value below
    // comes after whatever that first frame sets.
    frames(1);
    // Just ahead of the player's pace, so it stays in front of the camera.
    car.get_component<game::TrafficMovement>()->ZSpeed = 26;
    auto* change = car.get_component<game::ChangeLane>();
    change->set_enabled(true);
    const auto frame_car = [&] { look_at(car, {-2.4f, 1.7f, -5.6f}); };

    // Which way the car turns is left to the game. The test waits up to half a second for either
    // turn state and takes its side from the name. The empty string, for no turn at all, is
    // spelled as std::string() because both returns of the lambda must have the same type.
    const std::string way = [&] {
        for (int i = 0; i < 30; ++i) {
            frames(1);
            const auto& state = change->IndicatorAnimator->current_state();
            if (state == "LeftTurn" || state == "RightTurn") {
                return state;
            }
        }
        return std::string();
    }();
    ASSERT_FALSE(way.empty()) << "the car never began its change";
    const char* side = way == "LeftTurn" ? "Left" : "Right";
    const char* other = way == "LeftTurn" ? "Right" : "Left";

    bool on_saved = false;
    bool off_saved = false;
    // At most 90 frames, a second and a half, and it ends early once both phases have been seen.
    for (int i = 0; i < 90 && !(on_saved && off_saved); ++i) {
        frames(1);
        // The car has moved during the frame, so the camera is aimed afresh each time.
        frame_car();
        EXPECT_TRUE(dark(lamps(car, other))) << "only the side it turns to";
        if (lit(lamps(car, side)) && !on_saved) {
            EXPECT_GT(shown_by(lamps(car, side)), 30) << "the lit lamps reach the screen";
            // shown_by() ended on a picture with the lamps hidden; this brings them back before
            // the shot is saved.
            drawn();
            save("indicator-on.png");
            on_saved = true;
        } else if (!lit(lamps(car, side)) && on_saved && !off_saved) {
            drawn();
            save("indicator-off.png");
            off_saved = true;
        }
    }
    EXPECT_TRUE(on_saved && off_saved) << "the indicator flashed on and off";
}

TEST_F(AnimationWindow, ACloseCallPopUpRisesAndFadesOnScreen) {
    engine::GameObject& player = *game::GameManager::GM->Player;
    auto* bonus = player.get_component_in_children<game::CloseCallBonusScript>();
    ASSERT_NE(bonus, nullptr);
    // Has to be in place before the pop-up is made on the next line.
    game::CloseCallBonusScript::combos = 3; // the third close call of a combo
    bonus->PopUp_Image(player.position().x + 3.0f);
    auto* stack = bonus->Parent->get_component<game::PopUpStack>();
    ASSERT_NE(stack, nullptr);
    ASSERT_FALSE(stack->shown().empty());
    auto* copy = stack->shown().back();
    auto& label = *copy->get_component<engine::Text>();
    auto& rect = *copy->get_component<engine::RectTransform>();
    const glm::ivec2 size = desktop->drawable_size();
    // Measures the label by drawing with and without it. The box is worked out anew on each call
    // because the pop-up moves, with 40 pixels of margin for anything drawn outside its rectangle.
    const auto ink = [&] {
        const engine::Rect r = rect.screen_rect();
        const Box box{static_cast<int>(r.min.x) - 40, size.y - static_cast<int>(r.max.y) - 40,
                      static_cast<int>(r.max.x) + 40, size.y - static_cast<int>(r.min.y) + 40};
        const Pixels with = drawn();
        label.set_enabled(false);
        const Pixels without = drawn();
        label.set_enabled(true);
        return changed(with, without, box);
    };
    const float put = rect.anchored_position.y;

    frames(20); // a third of a second: risen, fully clear
    const float risen = rect.anchored_position.y;
    const int clear = ink();
    drawn();
    save("popup-risen.png");
    frames(40); // one second: higher, and fading away
    const int fading = ink();
    drawn();
    save("popup-fading.png");

    EXPECT_GT(risen, put + 8.0f);
    // Height is compared in two steps, so a pop-up that jumps up once and then stops fails here.
    EXPECT_GT(rect.anchored_position.y, risen + 30.0f);
    EXPECT_GT(clear, 200);
    EXPECT_LT(fading, clear) << "fading shows less of the pop-up";
    EXPECT_LT(label.color.a, 0.6f);
}

TEST_F(AnimationWindow, ThePlayersBrakeLightsShowWhileBraking) {
    engine::GameObject& player = *game::GameManager::GM->Player;
    auto* movement = player.get_component<game::PlayerMovement>();
    ASSERT_NE(movement, nullptr);
    engine::GameObject* lights = movement->BrakeLights.get();
    ASSERT_NE(lights, nullptr);
    EXPECT_FALSE(lights->active_self());
    // The test sets the flag itself and lets three frames carry it to the lights, then does the
    // same for the release at the end.
    game::GameManager::GM->Brake = true;
    frames(3);
    // Aimed after the last step before the measurement, so the car cannot move out of the view in
    // between.
    look_at(player, {-1.6f, 1.5f, -5.0f});
    ASSERT_TRUE(lights->active_self());
    EXPECT_GT(shown_by(lights->get_components_in_children<engine::MeshRenderer>()), 60);
    drawn();
    save("brake-lights.png");
    game::GameManager::GM->Brake = false;
    frames(3);
    EXPECT_FALSE(lights->active_self());
}

TEST_F(AnimationWindow, ThePausePanelGrowsInRatherThanPoppingUp) {
    auto* run = game::GameManager::GM.get();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->MyGamePlayAnimator);
    const glm::ivec2 size = desktop->drawable_size();
    // The central half of the picture each way: at 1280 by 720, columns 320 to 960 and rows 180 to
    // 540.
    const Box middle{size.x / 4, size.y / 4, size.x * 3 / 4, size.y * 3 / 4};
    const Pixels before = drawn();
    run->PauseGame(true);
    frames(6); // 0.1 s of the 0.25 s transition
    EXPECT_TRUE(run->MyGamePlayAnimator->transitioning());
    const Pixels growing = drawn();
    save("pause-growing.png");
    // Half a second more, well past the end of the transition, which has to keep running while the
    // game is paused.
    frames(30);
    EXPECT_FALSE(run->MyGamePlayAnimator->transitioning());
    const Pixels shown = drawn();
    save("pause-shown.png");
    const int partway = changed(before, growing, middle);
    const int whole = changed(before, shown, middle);
    EXPECT_GT(partway, 0) << "the panel is on its way";
    // The half-grown panel must still be clearly different from the finished one: if the whole
    // panel changes 50000 pixels, more than 5000 must be left to change. A panel that popped up at
    // full size would leave almost none.
    EXPECT_GT(changed(growing, shown, middle), whole / 10) << "and not there yet";
    run->PauseGame(false);
}
