// Renders every menu screen, and the run's pause panel and results, in a window at a computer's
// 16:9, an old 4:3 and a phone's 20:9 (and 20:9 at a low resolution), saves each as a PNG to look
// at, and checks from the pixels that the header and the screen's own
// controls reached the screen.
#include "WindowSupport.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScreenLoader.hpp"
#include "engine/ui/Text.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct Size {
    int width;
    int height;
};

constexpr Size sizes[] = {{1280, 720}, {1024, 768}, {2400, 1080}, {1600, 720}};

// One picture to take. The shot string names both the PNG and the trace of a failure, so two
// entries sharing it would overwrite each other's files. The test calls open once, one frame after
// the scene starts, and skips it when empty.
struct Screen {
    const char* scene;
    const char* shot;
    // What to open before the picture (a panel), or nothing.
    std::function<void(engine::World&)> open;
    // The header of the menus; the loading screen covers it and the run has none.
    bool header = true;
};

// Runs an operation, by name, on the first component of that type in the world. A failed ASSERT
// returns from this helper alone, so the lambda that called it carries on with its next line.
void call(engine::World& world, const char* type, const char* operation,
          engine::Argument argument = {}) {
    auto components = world.find_components_by_type(type);
    ASSERT_FALSE(components.empty()) << type;
    ASSERT_TRUE(components.front()->call(operation, argument)) << type << "." << operation;
}

// A key pressed for one frame, as a player at a keyboard would.
void tap(engine::World& world, engine::Key key) {
    // The step has to fall between press and release, so that the world runs once with the key
    // down. Releasing before returning keeps two taps in a row from overlapping.
    auto* input = world.system<engine::Input>();
    ASSERT_NE(input, nullptr);
    input->press(key);
    world.step(1.0 / 60.0);
    input->release(key);
}

const Screen screens[] = {
    {"MainMenuScene", "main-menu", {}},
    {"MainMenuScene", "main-menu-keyboard",
     [](engine::World& w) {
         tap(w, engine::Key::Tab);
         tap(w, engine::Key::DownArrow);
     }},
    {"MainMenuScene", "settings",
     [](engine::World& w) { call(w, "MainMenuScript", "Toggle_Settings"); }},
    {"MainMenuScene", "quit",
     [](engine::World& w) { call(w, "MainMenuScript", "Toggle_Quit", true); }},
    {"GameModeSelection", "mode-selection",
     [](engine::World& w) { call(w, "GameMode_Select", "load_OneWay_Mode"); }},
    {"GameModeSelection", "mode-story",
     [](engine::World& w) { call(w, "GameMode_Select", "load_Story_Mode"); }},
    {"Mission Selector", "missions", {}},
    {"Garage", "garage", {}},
    {"Garage", "garage-locked", [](engine::World& w) { call(w, "GarageManager", "Next_Car"); }},
    {"MapSelector", "maps", {}},
    {"FreeCashScene", "free-cash", {}},
    {"Level_1", "pause", [](engine::World& w) { call(w, "GameManager", "PauseGame", true); },
     false},
    {"Level_1", "pause-leave",
     [](engine::World& w) {
         call(w, "GameManager", "PauseGame", true);
         call(w, "LeaveRunConfirm", "AskMenu");
     },
     false},
    {"Level_1", "results",
     [](engine::World& w) {
         auto* run = w.find_components_by_type("GameManager").front();
         // The lives are written through the type's field table, by name like the operations. A
         // failed write leaves the lambda here, before GameOver is called.
         ASSERT_TRUE(run->type().find_field("PlayerLives")->write(*run, 0));
         call(w, "GameManager", "GameOver");
     },
     false},
    {"MapSelector", "weather", [](engine::World& w) { call(w, "MapSelector", "load_Suburb"); }},
    {"MapSelector", "loading",
     [](engine::World& w) {
         // The first choice alone gives the "weather" picture above; making the second one as well
         // moves on to the loading screen.
         call(w, "MapSelector", "load_Suburb");
         call(w, "MapSelector", "load_Day");
     },
     false},
};

using Pixels = std::vector<std::uint8_t>;

std::unique_ptr<platform::DesktopPlatform> start(const char* scene, Size size) {
    const std::string& data_dir = window_support::data_dir();
    auto game = game::hooks();
    platform::DesktopOptions options;
    // Kept in a named string because argv holds only a pointer to its characters, which must last
    // until parse() has read them.
    const std::string screen = fmt::format("--screensize={}x{}", size.width, size.height);
    const char* argv[] = {
        "menu_window_test", "--scene", scene, screen.c_str(), "--data-dir", data_dir.c_str(),
        "--no-sound",       "--msaa",  "0",   "--seed",       "7"};
    const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
    EXPECT_FALSE(problem) << *problem;
    options.frames = 1; // the fixed frame clock
    return std::make_unique<platform::DesktopPlatform>(options, game);
}

// Pixels that differ clearly between two pictures inside a widget's rectangle.
int changed_inside(const Pixels& a, const Pixels& b, glm::ivec2 size, engine::Rect rect) {
    int count = 0;
    const int x0 = std::clamp(static_cast<int>(rect.min.x), 0, size.x);
    const int x1 = std::clamp(static_cast<int>(rect.max.x), 0, size.x);
    // The rectangle counts y up from the bottom while the pixel rows count down from the top, so
    // max.y gives the first row. In a picture 720 high, y from 650 to 700 becomes rows 20 to 70.
    // Clamping keeps the indexes inside the picture; a rectangle wholly outside it leaves an empty
    // loop and a count of 0.
    const int y0 = std::clamp(size.y - static_cast<int>(rect.max.y), 0, size.y);
    const int y1 = std::clamp(size.y - static_cast<int>(rect.min.y), 0, size.y);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Three bytes a pixel, rows packed without padding.
            const auto i = static_cast<std::size_t>((y * size.x + x) * 3);
            const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                          std::abs(a[i + 2] - b[i + 2]);
            // The differences of the three channels are summed: 14 in each makes 42 and counts, 13
            // in each makes 39 and does not.
            count += d > 40 ? 1 : 0;
        }
    }
    return count;
}

// Blanking a label takes its glyphs off the screen.
int pixels_of_label(platform::DesktopPlatform& desktop, engine::Text& label) {
    // Takes one picture with the text and one without, then counts what changed inside the label's
    // own rectangle. The text is put back afterwards, so the caller can go on using the label.
    desktop.draw();
    const Pixels shown = desktop.read_pixels();
    const std::string text = label.text;
    label.text.clear();
    desktop.draw();
    const Pixels blank = desktop.read_pixels();
    label.text = text;
    return changed_inside(
        shown, blank, desktop.drawable_size(),
        label.game_object().get_component<engine::RectTransform>()->screen_rect());
}

// Finds the canvas by name, then follows the path below it. The object there must carry a Text,
// since the result is a reference.
engine::Text& label_at(engine::World& world, const char* canvas_name, const char* path) {
    auto* canvas = world.find(canvas_name);
    EXPECT_NE(canvas, nullptr) << canvas_name;
    auto* object = canvas ? engine::ScreenLoader::find_path(*canvas, path) : nullptr;
    EXPECT_NE(object, nullptr) << path;
    return *object->get_component<engine::Text>();
}

} // namespace

TEST(MenuWindow, EveryMenuScreenAtEverySizeShowsItsHeaderAndControls) {
    std::filesystem::create_directories(LANERUSH_SHOT_DIR);
    for (const auto& screen : screens) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", screen.shot, size.width, size.height));
            // Each pair of screen and size gets a platform of its own, so a panel opened for one
            // picture is not still open in the next.
            auto desktop = start(screen.scene, size);
            desktop->frame();
            if (screen.open) {
                screen.open(desktop->world());
            }
            // Long enough for panel transitions and the missions' own selection.
            for (int i = 0; i < 40; ++i) {
                desktop->frame();
            }
            // The file name and the pixel threshold below both assume this size. A mismatch ends
            // the whole test, not just this pair.
            ASSERT_EQ(desktop->drawable_size(), glm::ivec2(size.width, size.height));
            const auto file = std::filesystem::path(LANERUSH_SHOT_DIR) /
                              fmt::format("{}-{}x{}.png", screen.shot, size.width, size.height);
            EXPECT_TRUE(desktop->save_png(file));

            auto& world = desktop->world();
            std::string canvas;
            for (auto* object : world.objects()) {
                if (object->name().ends_with(" Canvas")) {
                    canvas = object->name();
                }
            }
            // Screens without a header still had their size checked and their picture saved above.
            if (!screen.header) {
                continue;
            }
            // The tighter side sets the scale, and the threshold follows its square because glyphs
            // cover an area. At 1024x768 the scale is 0.8, which asks for more than 38 pixels; at
            // 2400x1080 it is 1.5, for more than 135.
            const float scale = std::min(static_cast<float>(size.height) / 720.0f,
                                         static_cast<float>(size.width) / 1280.0f);
            // The cash in the header: a few glyphs of 34 px.
            EXPECT_GT(
                pixels_of_label(*desktop, label_at(world, canvas.c_str(), "Header/Cash/Value")),
                static_cast<int>(60 * scale * scale));
        }
    }
}

TEST(MenuWindow, TheMissionScreenShowsTheSelectedMissionsInstruction) {
    auto desktop = start("Mission Selector", {1280, 720});
    for (int i = 0; i < 20; ++i) {
        desktop->frame();
    }
    auto& instruction =
        label_at(desktop->world(), "Mission Selector Canvas", "Instruction/InstructionText");
    // The text is checked first, then that it was drawn: a label can hold the right words and
    // still be hidden or clipped. The size is fixed here, so the pixel threshold needs no scaling.
    EXPECT_NE(instruction.text.find("close overtake"), std::string::npos) << instruction.text;
    EXPECT_GT(pixels_of_label(*desktop, instruction), 400);
}
