#pragma once

#include <string_view>

namespace engine {

class GameObject;
class World;

// A live object by its name, or by a path of names from a root object down
// through its children ("Canvas/Panel/Play"). Of several matches the first
// one active in the hierarchy wins, else the first one; null when none.
GameObject* find_object(const World& world, std::string_view name_or_path);

} // namespace engine
