#pragma once

#include <string_view>
#include <vector>

namespace engine {
class World;
class GameObject;
class Component;
} // namespace engine

namespace game {

// A screen file of data/screens, built into the game: its name is the file
// name without ".json". "styles" holds the styles every screen shares.
struct ScreenFile {
    std::string_view name;
    std::string_view text;
};

const std::vector<ScreenFile>& screen_files();

// Builds the named screen for these components; the first is the one its
// controls call unless a binding names another. A damaged screen file
// throws engine::ScreenError naming the file and the place in it.
engine::GameObject& load_screen(engine::World& world, std::string_view name,
                                const std::vector<engine::Component*>& targets,
                                engine::GameObject* parent = nullptr);

} // namespace game
