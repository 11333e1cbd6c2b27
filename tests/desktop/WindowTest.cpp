// Renders real frames of a run in a window (Xvfb and Mesa's software renderer
// in CI) and checks from the pixels what the player would see. Each check
// draws the same moment twice, once with the thing in question hidden, so it
// proves that very thing reached the screen.
#include "WindowSupport.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/world/TrafficSpawner.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Pixels = std::vector<std::uint8_t>;

// x1 and y1 lie just outside the box, so its width is x1 - x0 and equal edges make it empty.
struct Box {
    int x0, y0, x1, y1; // rows from the top, clamped to the screen
};

// The helpers chain together: start() brings a run to a known moment, screen_box() finds where an
// object should appear, and pixels_drawn_by() uses frame() and changed() to measure what it adds
// there. All are static, so lambdas in the tests can call them without a capture.
class WindowTest : public ::testing::Test {
protected:
    static std::unique_ptr<platform::DesktopPlatform> start(const char* weather) {
        auto game = game::hooks();
        platform::DesktopOptions options;
        const char* argv[] = {
            "window_test", "--weather",        weather,      "--map",  "1", "--seed", "7",
            "--data-dir",  data_dir().c_str(), "--no-sound", "--msaa", "0"};
        const auto problem = options.parse(static_cast<int>(std::size(argv)), argv, game);
        EXPECT_FALSE(problem) << *problem;
        options.frames = 1; // the fixed frame clock, so every run sees the same frames
        auto desktop = std::make_unique<platform::DesktopPlatform>(options, game);
        // Lets the run get going before anything is measured; no key is pressed.
        for (int i = 0; i < 45; ++i) {
            desktop->frame();
        }
        return desktop;
    }

    static const std::string& data_dir() { return window_support::data_dir(); }

    static void save(platform::DesktopPlatform& desktop, const char* name) {
        window_support::save_shot(desktop, name);
    }

    // Draws the present moment again without stepping the game, which is what makes two pictures
    // comparable.
    static Pixels frame(platform::DesktopPlatform& desktop) {
        desktop.draw();
        return desktop.read_pixels();
    }

    // Counts the pixels in the box whose three channel differences add up to more than 40, so
    // faint differences are ignored. There is no bounds check: the box must lie within the screen,
    // and both images must have the given size.
    static int changed(const Pixels& a, const Pixels& b, glm::ivec2 size, Box box) {
        int count = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const auto i = static_cast<std::size_t>((y * size.x + x) * 3);
                const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                              std::abs(a[i + 2] - b[i + 2]);
                count += d > 40 ? 1 : 0;
            }
        }
        return count;
    }

    // Averages each channel on the 0 to 255 scale. An empty box gives black instead of dividing by
    // zero.
    static glm::vec3 mean(const Pixels& p, glm::ivec2 size, Box box) {
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const auto i = static_cast<std::size_t>((y * size.x + x) * 3);
                sum += glm::vec3(p[i], p[i + 1], p[i + 2]);
                ++n;
            }
        }
        return n ? sum / static_cast<float>(n) : sum;
    }

    // The screen box of an object's shapes, or nothing when it is off screen.
    static std::optional<Box> screen_box(engine::World& world, engine::GameObject& object,
                                         glm::ivec2 size) {
        auto* camera = engine::Camera::main(world);
        if (!camera) {
            return std::nullopt;
        }
        // Starts inside out, so lo stays greater than hi exactly when no shape was counted, which
        // is tested after the loop.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (auto* mesh : object.get_components_in_children<engine::MeshRenderer>()) {
            const glm::vec3 c = mesh->game_object().transform_point(mesh->centre);
            const glm::vec3 at = camera->world_to_screen(c, glm::vec2(size));
            // Points behind the camera, or almost at it, have no sensible screen position and
            // would stretch the box wrongly.
            if (at.z <= 0.5f) {
                continue;
            }
            lo = glm::min(lo, glm::vec2(at));
            hi = glm::max(hi, glm::vec2(at));
        }
        if (lo.x > hi.x) {
            return std::nullopt;
        }
        // Only the centres of the shapes were projected, so the margin makes room for their
        // extent. A single centre at 100, 200 gives x from 75 to 125 and y from 175 to 225.
        lo -= glm::vec2(25.0f);
        hi += glm::vec2(25.0f);
        // Screen y grows upwards but the rows of a Box count downwards, so hi.y gives the top row.
        // With a height of 720, y from 175 to 225 becomes rows 495 to 545.
        Box box{std::clamp(static_cast<int>(lo.x), 0, size.x),
                std::clamp(size.y - static_cast<int>(hi.y), 0, size.y),
                std::clamp(static_cast<int>(hi.x), 0, size.x),
                std::clamp(size.y - static_cast<int>(lo.y), 0, size.y)};
        // An object wholly off screen has both edges clamped to the same side, for example x from
        // -80 to -30 becomes 0 to 0, and is dropped here together with thin slivers.
        if (box.x1 - box.x0 < 4 || box.y1 - box.y0 < 4) {
            return std::nullopt;
        }
        return box;
    }

    // Hides an object's shapes and counts the pixels that change in its box.
    static int pixels_drawn_by(platform::DesktopPlatform& desktop, engine::GameObject& object,
                               Box box) {
        // The object's meshes are switched on again before returning, so later measurements still
        // see it. The box has to be worked out beforehand by the caller.
        const glm::ivec2 size = desktop.drawable_size();
        const Pixels with = frame(desktop);
        auto meshes = object.get_components_in_children<engine::MeshRenderer>();
        for (auto* mesh : meshes) {
            mesh->set_enabled(false);
        }
        const Pixels without = frame(desktop);
        for (auto* mesh : meshes) {
            mesh->set_enabled(true);
        }
        return changed(with, without, size, box);
    }
};

TEST_F(WindowTest, DayRunShowsRoadCarsAndSpeed) {
    auto desktop = start("day");
    auto& world = desktop->world();
    const glm::ivec2 size = desktop->drawable_size();
    save(*desktop, "day.png");

    // The road: hiding the asphalt changes the lower middle of the screen,
    // and what is there is a grey, not the sky or grass.
    const Box road{size.x * 2 / 5, size.y * 6 / 10, size.x * 3 / 5, size.y * 3 / 4};
    const Pixels with = frame(*desktop);
    std::vector<engine::MeshRenderer*> asphalt;
    for (auto* mesh : world.find_components<engine::MeshRenderer>()) {
        // Only enabled meshes are collected, so the restoring loop below cannot switch on one that
        // was hidden before.
        if (mesh->material == "lane_markings" && mesh->enabled()) {
            asphalt.push_back(mesh);
        }
    }
    ASSERT_FALSE(asphalt.empty());
    for (auto* mesh : asphalt) {
        mesh->set_enabled(false);
    }
    const Pixels without = frame(*desktop);
    for (auto* mesh : asphalt) {
        mesh->set_enabled(true);
    }
    const int area = (road.x1 - road.x0) * (road.y1 - road.y0);
    // With the 256 by 108 box of a 1280x720 screen, more than 9216 of 27648 pixels must change.
    // Cars or markings over the road may account for the rest.
    EXPECT_GT(changed(with, without, size, road), area / 3);
    const glm::vec3 grey = mean(with, size, road);
    // A grey has nearly equal channels: 110, 115, 120 spreads by 10 and passes, while a sky blue
    // of 120, 160, 220 spreads by 100 and fails. The next line also rules out a pale, near-white
    // surface.
    EXPECT_LT(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), 30.0f);
    EXPECT_LT(grey.r, 170.0f);

    // The player's car.
    engine::GameObject* player = nullptr;
    for (auto* car : world.find_all_with_tag("Player")) {
        // Only an active object without a parent is taken, so a tagged part of a car is not
        // mistaken for the car itself.
        if (car->active_in_hierarchy() && !car->parent()) {
            player = car;
        }
    }
    ASSERT_NE(player, nullptr);
    const auto car_box = screen_box(world, *player, size);
    ASSERT_TRUE(car_box);
    EXPECT_GT(pixels_drawn_by(*desktop, *player, *car_box), 1500);

    // The speed read-out: blanking its text takes bright glyph pixels away.
    engine::Text* speed = nullptr;
    for (auto* text : world.find_components<engine::Text>()) {
        if (text->game_object().name() == "SpeedText") {
            speed = text;
        }
    }
    ASSERT_NE(speed, nullptr);
    const engine::Rect rect =
        speed->game_object().get_component<engine::RectTransform>()->screen_rect();
    // The rectangle's y grows upwards, so its top edge, max.y, becomes the first row.
    const Box label{static_cast<int>(rect.min.x), size.y - static_cast<int>(rect.max.y),
                    static_cast<int>(rect.max.x), size.y - static_cast<int>(rect.min.y)};
    ASSERT_FALSE(speed->text.empty());
    const Pixels shown = frame(*desktop);
    // Copied before clearing, so the readout can be put back afterwards.
    const std::string value = speed->text;
    speed->text.clear();
    const Pixels blank = frame(*desktop);
    speed->text = value;
    EXPECT_GT(changed(shown, blank, size, label), 150);
}

TEST_F(WindowTest, TrafficCarsOnScreenAreDrawn) {
    auto desktop = start("day");
    auto& world = desktop->world();
    const glm::ivec2 size = desktop->drawable_size();
    // Each kind of traffic car, placed in the lanes just ahead of the player.
    auto* spawner = world.find_component<game::TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_FALSE(spawner->TrafficTemplates.empty());
    const float player_z = game::GameManager::GM->Player->position().z;
    // Each kind goes 5 further across and 12 further ahead than the last, so that one does not
    // hide the next. Four kinds would stand at -7.5, -2.5, 2.5 and 7.5 across, and 20, 32, 44 and
    // 56 ahead.
    float lane = -7.5f;
    float ahead = 20.0f;
    for (const auto& kind : spawner->TrafficTemplates) {
        world.instantiate(kind, {lane, 0.0f, player_z + ahead}, glm::quat(1, 0, 0, 0));
        lane += 5.0f;
        ahead += 12.0f;
    }
    int checked = 0;
    for (auto* car : world.find_all_with_tag("Traffic")) {
        if (!car->active_in_hierarchy() || car->parent()) {
            continue;
        }
        const auto box = screen_box(world, *car, size);
        auto* camera = engine::Camera::main(world);
        const float distance = glm::length(car->position() - camera->game_object().position());
        // Cars out of view or more than 120 away are passed over, as they could cover too few
        // pixels to judge.
        if (!box || distance > 120.0f) {
            continue;
        }
        EXPECT_GT(pixels_drawn_by(*desktop, *car, *box), 40) << car->name();
        ++checked;
    }
    // Every kind must have been measured: one that never came into view leaves the count short,
    // and an additional traffic car in range makes it too high.
    EXPECT_EQ(checked, static_cast<int>(spawner->TrafficTemplates.size()));
}

TEST_F(WindowTest, NightSkyIsDarkerThanTheDaySky) {
    // The platform is local to the lambda, so the day game has closed and released the shared data
    // folder before the night game starts.
    const auto sky_of = [](const char* weather, const char* shot) {
        auto desktop = start(weather);
        save(*desktop, shot);
        const glm::ivec2 size = desktop->drawable_size();
        // A band high in the middle of the screen; at 1280x720 it covers rows 102 to 179.
        const Box sky{size.x * 2 / 5, size.y / 7, size.x * 3 / 5, size.y / 4};
        return mean(frame(*desktop), size, sky);
    };
    const glm::vec3 day = sky_of("day", "day-sky.png");
    const glm::vec3 night = sky_of("night", "night.png");
    EXPECT_GT(day.b, 150.0f);
    EXPECT_GT(day.b, day.r); // a blue sky
    EXPECT_LT(night.r + night.g + night.b, 120.0f);
    // Compares sums of the three channels, each at most 765. A day of 100, 150, 220 against a
    // night of 20, 25, 40 gives 470 - 85 = 385, which passes.
    EXPECT_GT((day.r + day.g + day.b) - (night.r + night.g + night.b), 300.0f);
}

} // namespace
