#pragma once

#include "engine/ads/SponsorCard.hpp"
#include "engine/ui/Rect.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/TextAlignment.hpp"
#include "platform/desktop/FontAtlas.hpp"
#include "platform/desktop/GlProgram.hpp"
#include "platform/desktop/StreamBuffer.hpp"

#include <array>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace engine {
class World;
class Canvas;
class GameObject;
} // namespace engine

namespace platform {

// Draws the canvases (lowest sort order first, each in its draw order), the
// immediate-mode overlay labels, the sponsor card of a playing local video and
// a short notice, in screen pixels with the origin at the bottom left.
// Panels and buttons are rounded and slightly shaded; controls that are not
// interactable are drawn greyed; a pressed control darkens and shrinks a
// little; panels come and go by their animators' visibility with the
// transition each binding asks for.
class UiRenderer {
public:
    // Takes a built atlas and uploads it; false when it holds no glyphs.
    bool init(FontAtlas font);
    void release();
    // Uploads everything again from the atlas it keeps (the context was lost).
    void rebuild();

    struct Extras {
        engine::SponsorCard card;
        std::string notice;
    };
    void draw(engine::World& world, glm::ivec2 size, const Extras& extras);

    // Where the sponsor card's skip button sits at this screen size.
    static engine::Rect skip_button_rect(glm::ivec2 size);

    // Glyph placement, exposed so layout can be checked without a GPU.
    struct PlacedGlyph {
        char32_t code;
        glm::vec2 pen; // baseline position, pixels, y up
        float em;
        glm::vec4 color;
    };
    std::vector<PlacedGlyph> layout_text(const std::vector<engine::TextRun>& runs, float em,
                                         const engine::Rect& rect, engine::TextAlignment alignment,
                                         bool wrap) const;
    const FontAtlas& font() const { return font_; }

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 params; // mode, half width / softness, half height, radius or fill
    };
    // Accumulated placement of a widget: p' = scale * p + offset, and alpha.
    struct Placement {
        float scale = 1.0f;
        glm::vec2 offset{0.0f};
        float alpha = 1.0f;
        bool greyed = false;
        bool pressed = false;
    };

    void draw_canvas(engine::World& world, engine::Canvas& canvas);
    void rounded_rect(const engine::Rect& rect, glm::vec4 top, glm::vec4 bottom, float radius,
                      int mode = 0, float fill = 1.0f);
    void text(const std::vector<engine::TextRun>& runs, float em, const engine::Rect& rect,
              engine::TextAlignment alignment, float alpha, bool shadow = true);
    void sponsor_card(glm::ivec2 size, const engine::SponsorCard& card);
    void notice(glm::ivec2 size, const std::string& text);
    void flush(glm::ivec2 size);
    // Quads of one kind share a shader; a run is consecutive quads of one kind.
    enum Kind { Shapes, Radial, Glyphs, kind_count };
    struct Run {
        Kind kind;
        std::size_t first; // vertex
    };
    void begin_run(Kind kind);

    FontAtlas font_;
    std::array<GlProgram, kind_count> programs_;
    std::vector<Run> runs_;
    GLuint vao_ = 0;
    StreamBuffer vertex_buffer_;
    std::vector<Vertex> vertices_;
};

} // namespace platform
