#pragma once

#include "engine/core/World.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/TextAlignment.hpp"

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace engine {
class Text;
class Button;
class Image;
} // namespace engine

// Small builders the scene assembly is written with: shapes for the 3D world
// and widgets for the screens.
namespace game::kit {

using Colour = glm::vec4;

constexpr Colour rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, a};
}

// A child object drawn as a primitive shape.
engine::GameObject& shape(engine::GameObject& parent, std::string name, engine::MeshShape kind,
                          glm::vec3 position, glm::vec3 size, Colour colour, bool emissive = false);
inline engine::GameObject& box(engine::GameObject& parent, std::string name, glm::vec3 position,
                               glm::vec3 size, Colour colour, bool emissive = false) {
    return shape(parent, std::move(name), engine::MeshShape::Box, position, size, colour, emissive);
}

// Where a widget sits in its parent: anchors (0..1), then the offset of its
// pivot (its centre) from the anchor point and its size, in 1280x720 pixels.
struct Place {
    glm::vec2 anchor{0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f};
};

// A screen-space root; higher sort orders draw on top.
engine::GameObject& canvas(engine::World& world, std::string name, int sort_order = 0);
// A full-size or placed rectangle, optionally coloured (transparent when alpha is 0).
engine::GameObject& panel(engine::GameObject& parent, std::string name, Place place,
                          Colour colour = Colour(0.0f));
engine::GameObject& full_panel(engine::GameObject& parent, std::string name,
                               Colour colour = Colour(0.0f));
engine::Text& label(engine::GameObject& parent, std::string name, Place place, std::string text,
                    int font_size, Colour colour = Colour(1.0f),
                    engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter);
engine::Button& button(engine::GameObject& parent, std::string name, Place place,
                       std::string caption, Colour colour, int font_size = 26);
// A bar whose fill shows a value; returns the fill image.
engine::Image& bar(engine::GameObject& parent, std::string name, Place place, Colour back,
                   Colour fill);

// Binds a button's click to a callable.
void on_click(engine::Button& button, std::function<void()> action);
// Binds a hold control: f(true) while pressed, f(false) on release.
void on_hold(engine::Button& button, std::function<void(bool)> action);

} // namespace game::kit
