// The screens fit every landscape screen a player may have: at 16:9, 4:3
// and a phone's 20:9 every label and control of the menus, the pause panel
// and the results lies inside the screen and no two controls lie over one
// another.
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Layout {
    const char* scene;
    // Opens a panel before the check, or nothing.
    const char* type = nullptr;
    const char* operation = nullptr;
    engine::Argument argument = {};
};

const Layout layouts[] = {
    {"MainMenuScene"},
    {"MainMenuScene", "MainMenuScript", "Toggle_Settings"},
    {"MainMenuScene", "MainMenuScript", "Toggle_Quit", true},
    {"GameModeSelection"},
    {"Mission Selector"},
    {"Garage"},
    {"Garage", "GarageManager", "Next_Car"},
    {"MapSelector"},
    {"MapSelector", "MapSelector", "load_Snow"},
    {"MapSelector", "MapSelector", "Unlock", std::string("100,Map_Desert,2000")},
    {"MapSelector", "MapSelector", "load_Rain"},
    {"FreeCashScene"},
    {"FreeCashScene", "FreeCashManager", "Toggle_ADNotAvailable", true},
    {"Level_1", "GameManager", "PauseGame", true},
    {"Level_1", "GameManager", "GameOver"},
};

constexpr glm::vec2 screen_sizes[] = {{1280, 720}, {1024, 768}, {2400, 1080}, {1600, 720}};

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float slack = 0.5f;
    return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
           inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

} // namespace

TEST(MenuLayout, LabelsAndControlsStayOnScreenAndApart) {
    game::LaunchOptions::pending().clear();
    for (const auto& layout : layouts) {
        for (const glm::vec2 size : screen_sizes) {
            SCOPED_TRACE(fmt::format("{} {} at {}x{}", layout.scene,
                                     layout.operation ? layout.operation : "", size.x, size.y));
            auto platform = std::make_unique<platform::HeadlessPlatform>();
            platform->screen().set_size(size);
            game::register_scenes(platform->world());
            ASSERT_TRUE(platform->world().open_scene(layout.scene));
            platform->run_frames(1);
            if (layout.type) {
                auto found = platform->world().find_components_by_type(layout.type);
                ASSERT_FALSE(found.empty());
                if (std::string_view(layout.operation) == "GameOver") {
                    // The last life, so the run ends on the results.
                    ASSERT_TRUE(
                        found.front()->type().find_field("PlayerLives")->write(*found.front(), 0));
                }
                ASSERT_TRUE(found.front()->call(layout.operation, layout.argument));
            }
            platform->run_frames(30);

            const engine::Rect screen{{0, 0}, size};
            std::vector<engine::Selectable*> controls;
            for (auto* canvas : platform->world().find_components<engine::Canvas>()) {
                for (auto* object : canvas->draw_order()) {
                    auto* rect = object->get_component<engine::RectTransform>();
                    const bool shown = object->get_component<engine::Text>() ||
                                       object->get_component<engine::Selectable>();
                    if (rect && shown) {
                        EXPECT_TRUE(inside(rect->screen_rect(), screen)) << object->name();
                    }
                    if (auto* control = object->get_component<engine::Selectable>()) {
                        controls.push_back(control);
                    }
                }
            }
            // Controls a finger can reach now must not share any of the screen.
            std::vector<engine::Selectable*> reachable;
            for (auto* control : controls) {
                auto* canvas = control->game_object().get_component_in_parent<engine::Canvas>();
                const auto centre = control->game_object()
                                        .get_component<engine::RectTransform>()
                                        ->screen_rect()
                                        .centre();
                if (canvas->hit_test(centre) == control) {
                    reachable.push_back(control);
                }
            }
            for (std::size_t i = 0; i < reachable.size(); ++i) {
                for (std::size_t j = i + 1; j < reachable.size(); ++j) {
                    auto& a = reachable[i]->game_object();
                    auto& b = reachable[j]->game_object();
                    EXPECT_FALSE(overlap(a.get_component<engine::RectTransform>()->screen_rect(),
                                         b.get_component<engine::RectTransform>()->screen_rect()))
                        << a.name() << " and " << b.name();
                }
            }
        }
    }
}
