#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#include <string>

namespace ui_testing {

// A world holding one canvas at a chosen screen size.
struct UiScene {
    engine::World world;
    engine::GameObject& root = world.create_object("Canvas");
    engine::Canvas& canvas = root.add_component<engine::Canvas>();

    explicit UiScene(glm::vec2 screen = {1280.0f, 720.0f}) {
        root.add_component<engine::RectTransform>();
        canvas.set_screen_size(screen);
    }

    // A widget at a fixed position: bottom-left corner and size in reference
    // pixels, anchored to the parent's bottom left.
    engine::GameObject& widget(const std::string& name, glm::vec2 corner, glm::vec2 size,
                               engine::GameObject* parent = nullptr) {
        auto& object = world.create_object(name, parent ? parent : &root);
        auto& rect = object.add_component<engine::RectTransform>();
        rect.set_anchors({0, 0}, {0, 0});
        rect.pivot = {0, 0};
        rect.anchored_position = corner;
        rect.size_delta = size;
        return object;
    }
};

} // namespace ui_testing
