/*
 * Looks up a screen's JSON text by name among the built-in files and has one shared loader build
 * it into objects. The loader is made on the first load, from the "styles" file, and is given the
 * same lookup for finding files by name.
 */
#include "game/scenes/ScreenFiles.hpp"

#include "engine/ui/ScreenLoader.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace game {
namespace {

std::optional<std::string_view> find_file(std::string_view name) {
    const auto& files = screen_files();
    auto found = std::find_if(files.begin(), files.end(),
                              [name](const ScreenFile& file) { return file.name == name; });
    return found == files.end() ? std::nullopt : std::optional(found->text);
}

const engine::ScreenLoader& loader() {
    // Built once, on first use. If it throws, the static stays unset and the next call tries
    // again.
    static const engine::ScreenLoader instance = [] {
        const auto text = find_file("styles");
        if (!text) {
            throw engine::ScreenError("styles.json: the shared styles are missing");
        }
        // With exceptions off, malformed JSON comes back as a discarded value, so it ends in the
        // ScreenError below like a wrong layout does.
        auto styles = nlohmann::json::parse(*text, nullptr, false);
        if (styles.is_discarded() || !styles.is_object() || !styles.contains("styles")) {
            throw engine::ScreenError("styles.json: must be {\"styles\": {NAME: {...}}}");
        }
        return engine::ScreenLoader(styles["styles"], find_file);
    }();
    return instance;
}

} // namespace

engine::GameObject& load_screen(engine::World& world, std::string_view name,
                                const std::vector<engine::Component*>& targets,
                                engine::GameObject* parent) {
    const auto text = find_file(name);
    if (!text) {
        throw engine::ScreenError(std::string(name) + ".json: there is no such screen file");
    }
    return loader().load(world, std::string(name) + ".json", *text, targets, parent);
}

} // namespace game
