#include "game/scenes/SceneKit.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace game::kit {

engine::GameObject& shape(engine::GameObject& parent, std::string name, engine::MeshShape kind,
                          glm::vec3 position, glm::vec3 size, Colour colour, bool emissive) {
    auto& object = parent.world().create_object(std::move(name), &parent);
    object.set_local_position(position);
    auto& mesh = object.add_component<engine::MeshRenderer>(kind, size, colour);
    mesh.emissive = emissive;
    return object;
}

engine::GameObject& canvas(engine::World& world, std::string name, int sort_order) {
    auto& object = world.create_object(std::move(name));
    object.add_component<engine::Canvas>().sort_order = sort_order;
    object.set_layer(5);
    return object;
}

namespace {

engine::GameObject& widget(engine::GameObject& parent, std::string name, const Place& place) {
    auto& object = parent.world().create_object(std::move(name), &parent);
    object.set_layer(5);
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_anchors(place.anchor, place.anchor);
    rect.anchored_position = place.offset;
    rect.size_delta = place.size;
    return object;
}

} // namespace

engine::GameObject& panel(engine::GameObject& parent, std::string name, Place place,
                          Colour colour) {
    auto& object = widget(parent, std::move(name), place);
    if (colour.a > 0) {
        object.add_component<engine::Image>().color = colour;
    }
    return object;
}

engine::GameObject& full_panel(engine::GameObject& parent, std::string name, Colour colour) {
    auto& object = panel(parent, std::move(name), {}, colour);
    object.get_component<engine::RectTransform>()->fill_parent();
    return object;
}

engine::Text& label(engine::GameObject& parent, std::string name, Place place, std::string text,
                    int font_size, Colour colour, engine::TextAlignment alignment) {
    auto& object = widget(parent, std::move(name), place);
    auto& label = object.add_component<engine::Text>(std::move(text));
    label.font_size = font_size;
    label.color = colour;
    label.alignment = alignment;
    return label;
}

engine::Button& button(engine::GameObject& parent, std::string name, Place place,
                       std::string caption, Colour colour, int font_size) {
    auto& object = widget(parent, name, place);
    object.add_component<engine::Image>().color = colour;
    auto& pressable = object.add_component<engine::Button>();
    if (!caption.empty()) {
        auto& text = label(object, name + " Caption", {{0.5f, 0.5f}, {0, 0}, place.size},
                           std::move(caption), font_size);
        text.touch_target = false;
    }
    return pressable;
}

engine::Image& bar(engine::GameObject& parent, std::string name, Place place, Colour back,
                   Colour fill) {
    auto& frame = panel(parent, name, place, back);
    auto& inner = full_panel(frame, name + " Fill", fill);
    auto& image = *inner.get_component<engine::Image>();
    image.touch_target = false;
    return image;
}

void on_click(engine::Button& button, std::function<void()> action) {
    button.on_click.push_back(std::move(action));
}

void on_hold(engine::Button& button, std::function<void(bool)> action) {
    button.on_press.push_back([action] { action(true); });
    button.on_release.push_back([action] { action(false); });
}

} // namespace game::kit
