/*
 * Keeps one overlay per world and gathers the labels handed to it in call order, for whoever draws
 * them, until the next render empties the list.
 */
#include "engine/ui/GuiOverlay.hpp"

#include "engine/core/World.hpp"

namespace engine {

GuiOverlay& GuiOverlay::install(World& world) {
    if (auto* existing = world.service<GuiOverlay>()) {
        return *existing;
    }
    auto overlay = std::make_shared<GuiOverlay>();
    world.add_system(overlay);
    world.set_service<GuiOverlay>(overlay);
    return *overlay;
}

void GuiOverlay::label(const GuiRect& rect, std::string text, const GuiStyle& style) {
    labels_.push_back({rect, std::move(text), style});
}

} // namespace engine
