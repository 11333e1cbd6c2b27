// The screens fit every landscape screen a player may have: at 16:9, 4:3,
// 1:1 and a phone's 20:9 every label and control of the menus, the driving
// display, the pause panel, the revive offer, the results and the replay lies
// inside the screen and no two controls lie over one another. On the run's
// own screens no two boxes, labels or controls of one panel share any of the
// screen, and nothing sticks out of the box it belongs to.
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScreenLoader.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/RankPromotion.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Open = std::function<void(platform::HeadlessPlatform&)>;
using Options = std::initializer_list<std::pair<const char*, const char*>>;

struct Layout {
    const char* what;
    const char* scene;
    // Opens a panel or shows a state before the check, or nothing.
    Open open = {};
    Options options = {};
};

Open call(const char* type, const char* operation, engine::Argument argument = {}) {
    return [=](platform::HeadlessPlatform& platform) {
        auto found = platform.world().find_components_by_type(type);
        ASSERT_FALSE(found.empty()) << type;
        ASSERT_TRUE(found.front()->call(operation, argument)) << operation;
    };
}

game::GameManager& run() {
    return *game::GameManager::GM;
}

// The run ends on its last life, so the results show.
void end_the_run(platform::HeadlessPlatform&) {
    run().PlayerLives = 0;
    run().GameOver();
}

void complete_the_mission(platform::HeadlessPlatform&) {
    game::OverAllGameManager::OA_GM->MissionCompleted = true;
    run().GameOver();
}

// Everything the driving display can show at once: the clock, the mission,
// both streaks and a combo, beside the steering buttons.
void show_every_readout(platform::HeadlessPlatform&) {
    for (auto* panel : {&run().TopSpeedPanel, &run().OppositeLanePanel, &run().TimerPanel,
                        &run().MissionStatusPanel}) {
        (*panel)->set_active(true);
    }
    auto& canvas = *run().RunningScreenGUI;
    engine::ScreenLoader::find_path(canvas, "ComboPanel")->set_active(true);
    run().MissionText->set_text("12.34");
}

// The clock has run out and the attempt is over: the offer opens after the
// game-over wait.
void open_the_revive_offer(platform::HeadlessPlatform& platform) {
    ASSERT_TRUE(run().type().find_field("tempTimer")->write(run(), 0.0));
    run().PlayerLives = 0;
    run().LevelFailed = 1;
    for (int i = 0; i < 400 && !run().RevivePanel->active_self(); ++i) {
        platform.run_frames(1);
    }
    ASSERT_TRUE(run().RevivePanel->active_self());
}

const Layout layouts[] = {
    {"main menu", "MainMenuScene"},
    {"settings", "MainMenuScene", call("MainMenuScript", "Toggle_Settings")},
    {"quit", "MainMenuScene", call("MainMenuScript", "Toggle_Quit", true)},
    {"modes", "GameModeSelection"},
    {"missions", "Mission Selector"},
    {"garage", "Garage"},
    {"next car", "Garage", call("GarageManager", "Next_Car")},
    {"maps", "MapSelector"},
    {"snow", "MapSelector", call("MapSelector", "load_Snow")},
    {"unlock", "MapSelector", call("MapSelector", "Unlock", std::string("100,Map_Desert,2000"))},
    {"rain", "MapSelector", call("MapSelector", "load_Rain")},
    {"free cash", "FreeCashScene"},
    {"free cash, no video", "FreeCashScene",
     call("FreeCashManager", "Toggle_ADNotAvailable", true)},

    {"driving", "Level_1"},
    {"driving, every readout",
     "Level_1",
     show_every_readout,
     {{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "30"}}},
    {"driving by tilt", "Level_1", {}, {{"control", "tilt"}}},
    {"time attack", "Level_1", {}, {{"mode", "time-attack"}}},
    {"pause", "Level_1", call("GameManager", "PauseGame", true)},
    {"revive offer", "Level_1", open_the_revive_offer, {{"mode", "free-ride"}, {"timer", "0"}}},
    {"ten seconds offer", "Level_1", open_the_revive_offer, {{"mode", "time-attack"}}},
    {"results", "Level_1", end_the_run},
    {"results, mission won",
     "Level_1",
     complete_the_mission,
     {{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "5"}, {"level", "3"}}},
    {"results, time attack", "Level_1", end_the_run, {{"mode", "time-attack"}}},
    {"results, no video", "Level_1",
     [](platform::HeadlessPlatform& platform) {
         end_the_run(platform);
         platform.run_frames(1); // the results' own set-up
         game::RankPromotion::RP->Toggle_ADNotAvailable(true);
     }},
    {"replay", "Level_1", call("ReplayPlayer", "replayEvent")},
    {"replay over the results", "Level_1",
     [](platform::HeadlessPlatform& platform) {
         end_the_run(platform);
         platform.run_frames(1);
         call("ReplayPlayer", "replayEvent")(platform);
     }},
};

constexpr glm::vec2 screen_sizes[] = {
    {1280, 720}, {1024, 768}, {1080, 1080}, {2400, 1080}, {1600, 720}};

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float slack = 0.5f;
    return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
           inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    constexpr float slack = 0.5f;
    return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
           b.min.y < a.max.y - slack;
}

engine::Rect rect_of(const engine::GameObject& object) {
    return object.get_component<engine::RectTransform>()->screen_rect();
}

// Something the player sees: a label with text, a coloured image or a
// control, not stretched over its parent as a background is.
bool drawn(const engine::GameObject& object) {
    const auto* rect = object.get_component<engine::RectTransform>();
    if (!rect || rect->anchor_min != rect->anchor_max) {
        return false;
    }
    if (const auto* text = object.get_component<engine::Text>()) {
        return text->enabled() && !text->displayed_text().empty();
    }
    if (const auto* image = object.get_component<engine::Image>()) {
        return image->enabled() && image->color.a > 0.0f;
    }
    return object.get_component<engine::Selectable>() != nullptr;
}

const engine::GameObject* box_of(const engine::GameObject& object,
                                 const engine::GameObject& canvas) {
    const engine::GameObject* box = nullptr;
    for (const auto* up = object.parent(); up && up != &canvas; up = up->parent()) {
        if (drawn(*up)) {
            box = up;
        }
    }
    return box;
}

// The panel of the canvas a widget belongs to: what shows over the game
// as one layer (the driving display, the pause panel, the results).
const engine::GameObject* layer_of(const engine::GameObject& object,
                                   const engine::GameObject& canvas) {
    const engine::GameObject* layer = &object;
    while (layer->parent() && layer->parent() != &canvas) {
        layer = layer->parent();
    }
    return layer;
}

void expect_boxes_apart(engine::Canvas& canvas) {
    const auto& root = canvas.game_object();
    std::vector<const engine::GameObject*> boxes;
    std::vector<const engine::GameObject*> parts;
    for (const auto* object : canvas.draw_order()) {
        if (object == &root || !drawn(*object)) {
            continue;
        }
        (box_of(*object, root) ? parts : boxes).push_back(object);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (layer_of(*boxes[i], root) == layer_of(*boxes[j], root)) {
                EXPECT_FALSE(overlap(rect_of(*boxes[i]), rect_of(*boxes[j])))
                    << boxes[i]->name() << " and " << boxes[j]->name();
            }
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto* box = box_of(*parts[i], root);
        EXPECT_TRUE(inside(rect_of(*parts[i]), rect_of(*box)))
            << parts[i]->name() << " sticks out of " << box->name();
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const bool labels =
                parts[i]->get_component<engine::Text>() && parts[j]->get_component<engine::Text>();
            if (labels && parts[i]->parent() == parts[j]->parent()) {
                EXPECT_FALSE(overlap(rect_of(*parts[i]), rect_of(*parts[j])))
                    << parts[i]->name() << " and " << parts[j]->name();
            }
        }
    }
}

void expect_on_screen_and_apart(engine::World& world, glm::vec2 size) {
    const engine::Rect screen{{0, 0}, size};
    std::vector<engine::Selectable*> controls;
    for (auto* canvas : world.find_components<engine::Canvas>()) {
        if (!canvas->enabled()) {
            continue; // a switched-off canvas shows nothing and takes no touch
        }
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
        if (canvas->game_object().name() == "Gameplay Canvas") {
            expect_boxes_apart(*canvas);
        }
    }
    // Controls a finger can reach now must not share any of the screen.
    std::vector<engine::Selectable*> reachable;
    for (auto* control : controls) {
        auto* canvas = control->game_object().get_component_in_parent<engine::Canvas>();
        if (canvas->hit_test(rect_of(control->game_object()).centre()) == control) {
            reachable.push_back(control);
        }
    }
    for (std::size_t i = 0; i < reachable.size(); ++i) {
        for (std::size_t j = i + 1; j < reachable.size(); ++j) {
            auto& a = reachable[i]->game_object();
            auto& b = reachable[j]->game_object();
            EXPECT_FALSE(overlap(rect_of(a), rect_of(b))) << a.name() << " and " << b.name();
        }
    }
}

} // namespace

TEST(MenuLayout, LabelsAndControlsStayOnScreenAndApart) {
    for (const auto& layout : layouts) {
        for (const glm::vec2 size : screen_sizes) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", layout.what, size.x, size.y));
            auto& options = game::LaunchOptions::pending();
            for (const auto& [name, value] : layout.options) {
                ASSERT_FALSE(options.set(name, value)) << name;
            }
            auto platform = std::make_unique<platform::HeadlessPlatform>();
            platform->screen().set_size(size);
            game::register_scenes(platform->world());
            ASSERT_TRUE(platform->world().open_scene(layout.scene));
            platform->run_frames(1);
            if (layout.open) {
                layout.open(*platform);
            }
            platform->run_frames(30);
            expect_on_screen_and_apart(platform->world(), size);
        }
    }
}
