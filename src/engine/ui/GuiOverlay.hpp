#pragma once

#include "engine/core/System.hpp"
#include "engine/ui/Rect.hpp"
#include "engine/ui/TextAlignment.hpp"

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A rectangle of the immediate-mode overlay, in screen pixels measured from
// the TOP left corner, y growing downwards, as immediate-mode drawing code
// is usually written ("a label across the top, 2% of the screen high").
struct GuiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    // The same rectangle in canvas space (origin bottom left).
    Rect to_screen(float screen_height) const {
        return {{x, screen_height - y - height}, {x + width, screen_height - y}};
    }
};

struct GuiStyle {
    TextAlignment alignment = TextAlignment::UpperLeft;
    int font_size = 14; // screen pixels, not scaled
    glm::vec4 color{1.0f};
};

struct GuiLabel {
    GuiRect rect;
    std::string text;
    GuiStyle style;
};

// Labels drawn straight from components' on_gui hooks. The list is this
// displayed frame's: it is emptied when the next one is drawn, so read it
// once the frame is run (after World::run_frame or World::step returns).
class GuiOverlay : public System {
public:
    // Adds the overlay as a system and as a service of the world.
    static GuiOverlay& install(World& world);

    void label(const GuiRect& rect, std::string text, const GuiStyle& style = {});
    const std::vector<GuiLabel>& labels() const { return labels_; }
    void clear() { labels_.clear(); }

    // Emptied as each displayed frame is drawn, whether or not it ticked.
    void render(World&) override { clear(); }

private:
    std::vector<GuiLabel> labels_;
};

} // namespace engine
