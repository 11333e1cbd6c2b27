// Renders a crash, the hood view, the boost flame and the sky in a window and
// checks from the pixels what a player sees. Each check draws the same moment
// twice, once with the thing in question hidden, so it proves that very thing
// reached the screen (or did not). The pictures are saved to look at.
#include "WindowSupport.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEmitter.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/world/TrafficSpawner.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<std::uint8_t>;

// The far edges are exclusive. changed_by() and mean() index the picture without clamping, so a
// box handed to them must lie inside it.
struct Box {
    int x0, y0, x1, y1; // rows from the top
};

class CrashWindowTest : public ::testing::Test {
protected:
    // Builds a fresh world from the common options plus `extra`. A test may call it several times.
    // The strings behind the pointers in `extra` must live until it returns.
    void start(std::vector<const char*> extra) {
        // Without this the assignment below would build the new platform while the old one still
        // existed, since the old one is destroyed just when it is replaced.
        desktop.reset(); // the options below are the next world's
        auto game = game::hooks();
        platform::DesktopOptions options;
        std::vector<const char*> argv = {"crash_window_test", "--seed",     "7",      "--data-dir",
                                         data_dir().c_str(),  "--no-sound", "--msaa", "0"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const auto problem = options.parse(static_cast<int>(argv.size()), argv.data(), game);
        ASSERT_FALSE(problem) << *problem;
        options.frames = 1; // the fixed frame clock: every run sees the same frames
        desktop = std::make_unique<platform::DesktopPlatform>(options, game);
        frames(10);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            desktop->frame();
        }
    }
    static const std::string& data_dir() { return window_support::data_dir(); }
    // Draws first because changed_by() leaves a picture with the thing hidden, which would
    // otherwise be the one saved.
    void save(const char* name) {
        desktop->draw();
        window_support::save_shot(*desktop, name);
    }
    game::GameManager& run() { return *game::GameManager::GM; }
    engine::World& world() { return desktop->world(); }
    engine::GameObject& car() { return *run().Player; }
    glm::ivec2 size() { return desktop->drawable_size(); }

    Pixels picture() {
        desktop->draw();
        return desktop->read_pixels();
    }
    // The pixels of `box` that change when `hide` is done (and undone after).
    int changed_by(const std::function<void(bool)>& hide, Box box) {
        const Pixels with = picture();
        hide(true);
        const Pixels without = picture();
        hide(false);
        int count = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const auto i = static_cast<std::size_t>((y * size().x + x) * 3);
                const int d = std::abs(with[i] - without[i]) +
                              std::abs(with[i + 1] - without[i + 1]) +
                              std::abs(with[i + 2] - without[i + 2]);
                // The three channel differences are summed: 11 in each gives 33 and counts, 10 in
                // each gives 30 and does not.
                count += d > 30 ? 1 : 0;
            }
        }
        return count;
    }
    // Holds a reference to the object, so the returned function must not be used after the object
    // is gone.
    static std::function<void(bool)> hiding(engine::GameObject& object) {
        return [&object](bool hidden) { object.set_active(!hidden); };
    }
    // Switches the renderers and leaves the object itself active, so its other components are not
    // touched. Undoing it enables each renderer it finds, including one that was off before.
    static std::function<void(bool)> hiding_meshes(engine::GameObject& object) {
        return [&object](bool hidden) {
            for (auto* mesh : object.get_components_in_children<engine::MeshRenderer>()) {
                mesh->set_enabled(!hidden);
            }
        };
    }
    glm::vec3 mean(const Pixels& p, Box box) {
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const auto i = static_cast<std::size_t>((y * size().x + x) * 3);
                sum += glm::vec3(p[i], p[i + 1], p[i + 2]);
                ++n;
            }
        }
        // An empty box gives black instead of a division by zero.
        return n ? sum / static_cast<float>(n) : sum;
    }
    // Where a world point lands on the screen, in rows from the top.
    std::optional<glm::ivec2> on_screen(glm::vec3 point) {
        auto* camera = engine::Camera::main(world());
        const glm::vec3 at = camera->world_to_screen(point, glm::vec2(size()));
        if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x >= static_cast<float>(size().x) ||
            at.y >= static_cast<float>(size().y)) {
            return std::nullopt;
        }
        // The extra 1 is there because this names a pixel row and not an exclusive edge: at a
        // height of 720, y = 0 is row 719 and y = 719.5 is row 0.
        return glm::ivec2(static_cast<int>(at.x), size().y - 1 - static_cast<int>(at.y));
    }
    // Cut to the picture, so it is smaller near an edge: a centre at x = 30 with a half of 80
    // spans columns 0 to 110.
    Box around(glm::ivec2 centre, int half) {
        return {std::max(0, centre.x - half), std::max(0, centre.y - half),
                std::min(size().x, centre.x + half), std::min(size().y, centre.y + half)};
    }
    // A widget's rectangle, `inset` pixels in from its edges (its corners are round).
    Box widget_box(const char* name, int inset = 2) {
        for (auto* rect : world().find_components<engine::RectTransform>()) {
            if (rect->game_object().name() == name) {
                const auto r = rect->screen_rect();
                return {static_cast<int>(r.min.x) + inset,
                        size().y - static_cast<int>(r.max.y) + inset,
                        static_cast<int>(r.max.x) - inset,
                        size().y - static_cast<int>(r.min.y) - inset};
            }
        }
        // Marks the test as failed but lets it go on; the one-pixel box gives callers something
        // valid to measure.
        ADD_FAILURE() << "no widget " << name;
        return {0, 0, 1, 1};
    }
    // Only the weather effect `name` falls, whatever the run's draw gave.
    void weather(const char* name) {
        for (auto* emitter : world().find_components<engine::ParticleEmitter>(true)) {
            // Emitters that do not follow the camera keep their state.
            if (emitter->around_camera) {
                emitter->game_object().set_active(emitter->game_object().name() == name);
            }
        }
    }
    // Sets a car straight ahead along z, 0.4 to the side of the player's own line.
    engine::GameObject& traffic_ahead(float metres) {
        auto* spawner = world().find_component<game::TrafficSpawner>();
        const glm::vec3 at = car().position() + glm::vec3(0.4f, 0.0f, metres);
        return world().instantiate(spawner->TrafficTemplates.at(1), at, glm::quat(1, 0, 0, 0),
                                   spawner->Parent.get());
    }

    std::unique_ptr<platform::DesktopPlatform> desktop;
};

TEST_F(CrashWindowTest, ACrashThrowsSparksAndSmokeAndTheWreckStaysInView) {
    start({"--weather", "day", "--map", "1", "--mode", "one-way"});
    run().ToggleAcceleration(true);
    run()._speed = 100; // fast enough to wreck, without a long run-up to draw
    frames(30);
    traffic_ahead(9.0f);
    int waited = 0;
    // Waits for the collision instead of assuming its frame, for a second at most, so a miss ends
    // in the assertion below and not in an endless loop.
    while (run().LevelFailed == 0 && waited++ < 60) {
        frames(1);
    }
    ASSERT_EQ(run().LevelFailed, 1) << "the car ran into the traffic";
    auto& damage = *car().find_child("Damage Smoke");
    auto& sparks = *damage.find_child("Crash Sparks");
    // A tenth of a second after the crash, early enough to catch the sparks.
    frames(6);
    save("crash-sparks.png");
    const auto impact = on_screen(damage.position());
    ASSERT_TRUE(impact);
    EXPECT_GT(changed_by(hiding(sparks), around(*impact, 80)), 20) << "sparks fly";
    // Makes one second since the crash was noticed. The smoke is looked for 1.0 above its source
    // because it has had time to rise.
    frames(54);
    save("crash-smoke.png");
    const auto smoke = on_screen(damage.position() + glm::vec3(0, 1.0f, 0));
    ASSERT_TRUE(smoke);
    EXPECT_GT(changed_by(hiding(damage), around(*smoke, 90)), 800) << "smoke rises";
    // Now 170 frames, almost three seconds, after the crash: the game must not be over yet, and
    // the wreck must still be in view.
    frames(110);
    ASSERT_FALSE(run().IsGameOver);
    save("crash-wreck.png");
    const auto wreck = on_screen(car().position() + glm::vec3(0, 0.8f, 0));
    ASSERT_TRUE(wreck) << "the wreck is in the picture at the end of the wait";
    EXPECT_GT(changed_by(hiding_meshes(*car().find_child("Body")), around(*wreck, 150)), 1500);
}

TEST_F(CrashWindowTest, TheHoodViewIsAStripOfHoodUnderControlsThatReadOnEveryCar) {
    const char* const shots[] = {"hood-hatchback.png", "hood-sedan.png", "hood-roadster.png",
                                 "hood-muscle.png"};
    for (int index = 0; index < 4; ++index) {
        // A named string, because start() is given a pointer into it and a temporary would be gone
        // too early.
        const std::string car_index = std::to_string(index);
        start({"--weather", "day", "--map", "1", "--mode", "one-way", "--control", "buttons",
               "--car", car_index.c_str()});
        run().ToggleAcceleration(true);
        frames(30);
        run().ChangeCamera();
        frames(20);
        save(shots[index]);
        // The hood covers the bottom rows only.
        auto& body = *car().find_child("Body");
        const Box lower_half{0, size().y / 2, size().x, size().y};
        // Counts in the lower half alone. At 1280 by 720 the limits below are 30720 and 230400
        // pixels, while a hood filling that half would give 460800 and fail.
        const int hood = changed_by(hiding_meshes(body), lower_half);
        const int screen = size().x * size().y;
        EXPECT_GT(hood, screen / 30) << shots[index] << ": the hood shows";
        EXPECT_LT(hood, screen / 4) << shots[index] << ": less than a quarter of the screen";

        // Each control stands out from the paint beside it: by its plate, or
        // where the plate is as dark as the paint, by its rim.
        const Pixels seen = picture();
        // The paint sample is a patch 60 wide and 20 high near the bottom edge, a third of the way
        // across, where the hood is expected.
        const glm::vec3 paint =
            mean(seen, {size().x / 3, size().y - 24, size().x / 3 + 60, size().y - 4});
        for (const char* control : {"Brake", "Accelerate", "Left"}) {
            const Box whole = widget_box(control, 0);
            const glm::vec3 plate = mean(seen, widget_box(control, 12));
            // The bottom three rows of the control, 20 pixels in from each side to miss the round
            // corners.
            const glm::vec3 rim =
                mean(seen, {whole.x0 + 20, whole.y1 - 3, whole.x1 - 20, whole.y1});
            // One of the two is enough. On paint of 30 in each channel, a plate of 20 is only
            // about 17 away, but a rim of 90 is about 104 away and passes.
            const float contrast = std::max(glm::length(plate - paint), glm::length(rim - paint));
            EXPECT_GT(contrast, 60.0f)
                << shots[index] << ", " << control << ": plate " << plate.r << "," << plate.g << ","
                << plate.b << ", rim " << rim.r << "," << rim.g << "," << rim.b << " on paint "
                << paint.r << "," << paint.g << "," << paint.b;
        }
    }
}

TEST_F(CrashWindowTest, PausingInTheHoodViewKeepsTheRoadBehindThePausePanel) {
    start({"--weather", "day", "--map", "1", "--mode", "one-way"});
    run().ToggleAcceleration(true);
    frames(30);
    run().ChangeCamera();
    frames(10);
    run().PauseGame(true);
    frames(10);
    save("hood-paused.png");
    // Left of the centre, between the upper and lower thirds: at 1280 by 720, columns 64 to 320
    // and rows 240 to 480.
    const Box middle_left{size().x / 20, size().y / 3, size().x / 4, size().y * 2 / 3};
    const glm::vec3 behind = mean(picture(), middle_left);
    // The three channel means together must pass 60, an average of 20 each. A black backdrop would
    // give 0.
    EXPECT_GT(behind.r + behind.g + behind.b, 60.0f) << "the road behind the pause panel";
}

TEST_F(CrashWindowTest, TheBoostFlameIsDrawnBehindTheCar) {
    start({"--weather", "night", "--map", "1", "--mode", "one-way"});
    run().ToggleAcceleration(true);
    // Written directly, so the car is fast when the boost is switched on without a long run-up.
    run()._speed = 100;
    frames(30);
    run().ToggleNOS(true);
    frames(20);
    save("boost-night.png");
    auto& flame = *car().find_child("NOS Flame");
    // Must hold before the measurement, because hiding() ends by making the flame active whether
    // or not the game had lit it.
    ASSERT_TRUE(flame.active_self());
    const auto nozzle = on_screen(flame.position());
    ASSERT_TRUE(nozzle);
    EXPECT_GT(changed_by(hiding(flame), around(*nozzle, 70)), 300);
}

TEST_F(CrashWindowTest, LeavesAndDustStayOutOfTheSkyByDayAndByNight) {
    struct Case {
        const char* weather;
        const char* effect;
        const char* shot;
    };
    // Each case starts its own world, so no leaves or dust carry over from the case before.
    for (const Case c : {Case{"day", "Falling leaves", "sky-leaves-day.png"},
                         Case{"night", "Falling leaves", "sky-leaves-night.png"},
                         Case{"night", "Blowing dust", "sky-dust-night.png"}}) {
        start({"--weather", c.weather, "--map", "1", "--mode", "one-way"});
        // Makes the wanted effect the active one, since the start options choose day or night but
        // not the effect.
        weather(c.effect);
        run().ToggleAcceleration(true);
        frames(45);
        save(c.shot);
        auto* effect = world().find(c.effect);
        ASSERT_NE(effect, nullptr);
        // At 1280 by 720 this is columns 320 to 960 and rows 102 to 216. The roadside box starts
        // at row 288, which leaves a gap around the horizon that neither check judges.
        const Box sky{size().x / 4, size().y / 7, size().x * 3 / 4, size().y * 3 / 10};
        const Box roadside{0, size().y * 2 / 5, size().x, size().y * 3 / 4};
        EXPECT_EQ(changed_by(hiding(*effect), sky), 0) << c.shot;
        // Gives the zero above its meaning: an effect that drew nothing at all would keep out of
        // the sky too.
        EXPECT_GT(changed_by(hiding(*effect), roadside), 0) << c.shot << ": it still blows";
    }
}

TEST_F(CrashWindowTest, TheRoadDoesNotShowThroughTheSpeedometer) {
    start({"--weather", "day", "--map", "1", "--mode", "one-way"});
    frames(30);
    std::vector<engine::MeshRenderer*> markings;
    for (auto* mesh : world().find_components<engine::MeshRenderer>()) {
        // Road markings are found in two ways, by the object's name or by the mesh's material.
        if (mesh->game_object().name() == "Dash" || mesh->material == "lane_markings") {
            markings.push_back(mesh);
        }
    }
    // With no markings to hide, the zero expected under the speedometer would hold for nothing.
    ASSERT_FALSE(markings.empty());
    const auto hide_markings = [&markings](bool hidden) {
        for (auto* mesh : markings) {
            mesh->set_enabled(!hidden);
        }
    };
    // The inset of 16 keeps the round corners out, where the road may rightly be seen beside the
    // dial.
    EXPECT_EQ(changed_by(hide_markings, widget_box("Speedometer", 16)), 0);
    // Shows that the same markings are plainly visible elsewhere in the lower half at this moment.
    EXPECT_GT(changed_by(hide_markings, {0, size().y / 2, size().x, size().y}), 1000);
}

} // namespace
