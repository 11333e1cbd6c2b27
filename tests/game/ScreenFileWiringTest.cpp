// Every scene of the game builds from its screen files, every screen file is
// used by a scene, and every widget field of every component is bound.
#include "engine/ui/ScreenLoader.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/ScreenFiles.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

std::set<std::string> scene_names() {
    platform::HeadlessPlatform platform;
    game::register_scenes(platform.world());
    const auto names = platform.world().scene_names();
    return {names.begin(), names.end()};
}

// The names of the objects a file puts at its top: its canvas, or its widgets.
std::set<std::string> top_names(const nlohmann::json& file) {
    if (file.contains("canvas")) {
        return {file["canvas"]["name"].get<std::string>()};
    }
    std::set<std::string> names;
    for (const auto& widget : file["widgets"]) {
        if (widget.contains("name")) {
            names.insert(widget["name"].get<std::string>());
        }
    }
    return names;
}

} // namespace

TEST(ScreenFileWiring, EverySceneBindsEveryWidgetFieldAndUsesEveryScreenFile) {
    std::set<std::string> seen_objects;
    const auto scenes = scene_names();
    ASSERT_TRUE(scenes.contains("MainMenuScene") && scenes.contains("Level_1"));
    for (const auto& scene : scenes) {
        auto platform = std::make_unique<platform::HeadlessPlatform>();
        game::register_scenes(platform->world());
        ASSERT_NO_THROW(ASSERT_TRUE(platform->world().open_scene(scene))) << scene;
        platform->run_frames(1);
        for (auto* object : platform->world().objects()) {
            seen_objects.insert(object->name());
            for (const auto& component : object->components()) {
                EXPECT_EQ(engine::ScreenLoader::unbound_wires(*component),
                          std::vector<std::string>{})
                    << scene << ": " << object->name() << "/" << component->type().name();
            }
        }
        platform.reset(); // the scene's statics go before the next one
    }
    for (const auto& file : game::screen_files()) {
        if (file.name == "styles") {
            continue;
        }
        const auto json = nlohmann::json::parse(file.text);
        for (const auto& name : top_names(json)) {
            EXPECT_TRUE(seen_objects.contains(name))
                << file.name << ".json: no scene builds its \"" << name << "\"";
        }
    }
}
