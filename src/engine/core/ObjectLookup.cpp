/*
 * Finds an object by plain name among all the world's objects, or by path from the roots down.
 * Both ways collect every match first, and only then is an active one preferred over an inactive
 * one. A slash in the text selects the path search, so an object whose own name holds a slash
 * cannot be found.
 */
#include "engine/core/ObjectLookup.hpp"

#include "engine/core/World.hpp"

#include <vector>

namespace engine {

namespace {

// Adds the objects among `candidates` that the path leads to, depth first.
void walk(const std::vector<GameObject*>& candidates, std::string_view path,
          std::vector<GameObject*>& found) {
    // "Canvas/Panel/Play" splits into "Canvas" and "Panel/Play"; without a slash the whole text is
    // the last name.
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    for (auto* object : candidates) {
        if (object->is_destroyed() || object->name() != name) {
            continue;
        }
        if (slash == std::string_view::npos) {
            found.push_back(object);
        } else {
            // Every matching branch is followed, so a second "Canvas" is still searched when the
            // first has no such child.
            walk(object->children(), path.substr(slash + 1), found);
        }
    }
}

} // namespace

GameObject* find_object(const World& world, std::string_view name_or_path) {
    std::vector<GameObject*> found;
    if (name_or_path.find('/') != std::string_view::npos) {
        std::vector<GameObject*> roots;
        for (auto* object : world.objects()) {
            if (!object->parent()) {
                roots.push_back(object);
            }
        }
        walk(roots, name_or_path, found);
    } else {
        for (auto* object : world.objects()) {
            if (object->name() == name_or_path) {
                found.push_back(object);
            }
        }
    }
    for (auto* object : found) {
        if (object->active_in_hierarchy()) {
            return object;
        }
    }
    return found.empty() ? nullptr : found.front();
}

} // namespace engine
