/*
 * Turns the canvases, overlay labels, notice and sponsor card of a frame into one list of
 * triangles in screen pixels, with y pointing up, and draws them through OpenGL. The widget code
 * ends in rounded_rect() or text(), which append six vertices a quad to vertices_, while
 * begin_run() notes in runs_ where the kind of quad changes. Nothing reaches the screen until
 * flush() uploads the list and draws the runs in the order they were queued, so queue order
 * decides what lies on top. init() must have succeeded in making the GL objects before draw(), and
 * rebuild() makes them again from the font already held.
 */
#include "platform/desktop/UiRenderer.hpp"

#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/GuiOverlay.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <unordered_map>

namespace platform {
namespace {

using engine::Rect;
using engine::TextAlignment;

// Vertices one buffer write takes; a screen with more is drawn in turns.
constexpr std::size_t max_vertices = 24576;

// a_uv has two meanings: for shapes it is the offset in pixels from the rectangle's centre, for
// glyphs the place in the font atlas. a_params is flat because the corners of a quad carry the
// same values: the mode in x, the half size in y and z, and the radius or radial fill in w. The
// locations must match the attribute pointers set in init().
const char* ui_vertex = R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_params;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
flat out vec4 v_params;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_params = a_params;
    gl_Position = u_projection * vec4(a_pos, 0.0, 1.0);
}
)";

// One variant for each kind of quad, by #define, since a software renderer
// would run every branch for every pixel: SHAPES (rounded rectangles, mode 0,
// and their outlines, mode 4), RADIAL (a pie-shaped fill, mode 3) and TEXT
// (glyphs, mode 1, and their soft shadows, mode 2).
const char* ui_fragment = R"(in vec2 v_uv;
in vec4 v_color;
flat in vec4 v_params;
uniform sampler2D u_font;
uniform float u_edge;
out vec4 o_color;
void main() {
#if defined(SHAPES)
    vec2 half_size = v_params.yz;
    float r = v_params.w;
    vec2 q = abs(v_uv) - half_size + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    // An outline is a band just inside the edge; its width rides in the
    // mode's fraction.
    float band = max(v_params.x - 4.0, 0.0) * 64.0;
    float outline = step(3.5, v_params.x);
    float alpha = clamp(0.5 - (d + outline * (abs(d + band * 0.5) - band * 0.5 - d)), 0.0, 1.0);
#elif defined(RADIAL)
    vec2 half_size = v_params.yz;
    float turn = atan(v_uv.x, v_uv.y) / 6.2831853;
    if (turn < 0.0) turn += 1.0;
    if (turn > v_params.w) discard;
    float alpha = clamp(0.5 - (length(max(abs(v_uv) - half_size, 0.0))), 0.0, 1.0);
#else
    float d = texture(u_font, v_uv).r;
    float w = max(fwidth(d) * 0.75, 0.01);
    float glyph = smoothstep(u_edge - w, u_edge + w, d);
    float shadow = smoothstep(u_edge - 0.3, u_edge + 0.02, d);
    float alpha = mix(glyph, shadow, step(1.5, v_params.x));
#endif
    o_color = vec4(v_color.rgb, v_color.a * alpha);
}
)";

// Brightening stops at 1 in each channel, so 0.95 times 1.12 gives 1 rather than 1.064; alpha
// passes through unchanged.
glm::vec4 shade(glm::vec4 colour, float factor) {
    return {glm::min(glm::vec3(colour) * factor, glm::vec3(1.0f)), colour.a};
}

// The look of a disabled control: 70% of the way to a slightly darkened grey of the same
// brightness, and more transparent. Opaque white comes out at 0.3 + 0.7 * 0.8 = 0.86 with alpha
// 0.55.
glm::vec4 grey(glm::vec4 colour) {
    const float luma = glm::dot(glm::vec3(colour), glm::vec3(0.3f, 0.59f, 0.11f));
    return {glm::mix(glm::vec3(colour), glm::vec3(luma * 0.8f), 0.7f), colour.a * 0.55f};
}

// Scale comes first and offset second; draw_canvas() composes its placements for exactly this
// order.
Rect place(const Rect& rect, float scale, glm::vec2 offset) {
    return {rect.min * scale + offset, rect.max * scale + offset};
}

// The game's rounded look: small things are pills, larger ones have corners
// that grow with the screen up to a point.
float corner_radius(const Rect& rect, float ui_scale) {
    // At a ui_scale of 1, a side of 20 px gives a radius of 10 (a pill), 40 px gives 12, and from
    // about 47 px on it stays at 14.
    const float smaller = std::min(rect.width(), rect.height());
    return smaller < 30.0f * ui_scale ? smaller * 0.5f : std::min(14.0f * ui_scale, smaller * 0.3f);
}

// There is no test for centring: layout_text() centres whatever is neither left nor right, and
// likewise whatever is neither upper nor lower.
bool horizontal_left(TextAlignment a) {
    return a == TextAlignment::UpperLeft || a == TextAlignment::MiddleLeft ||
           a == TextAlignment::LowerLeft;
}
bool horizontal_right(TextAlignment a) {
    return a == TextAlignment::UpperRight || a == TextAlignment::MiddleRight ||
           a == TextAlignment::LowerRight;
}
bool vertical_upper(TextAlignment a) {
    return a == TextAlignment::UpperLeft || a == TextAlignment::UpperCenter ||
           a == TextAlignment::UpperRight;
}
bool vertical_lower(TextAlignment a) {
    return a == TextAlignment::LowerLeft || a == TextAlignment::LowerCenter ||
           a == TextAlignment::LowerRight;
}

} // namespace

// Returns whether the font loaded, but builds the programs and buffers either way, so without a
// font the shapes still draw and layout_text() merely yields no glyphs.
bool UiRenderer::init(FontAtlas font) {
    font_ = std::move(font);
    const bool font_ok = font_.loaded();
    if (font_ok) {
        font_.upload();
    }
    // Stored by Kind, since flush() picks the program with a run's kind as the index.
    programs_[Shapes] = GlProgram(ui_vertex, ui_fragment, "#define SHAPES\n");
    programs_[Radial] = GlProgram(ui_vertex, ui_fragment, "#define RADIAL\n");
    programs_[Glyphs] = GlProgram(ui_vertex, ui_fragment, "#define TEXT\n");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records whichever buffer is bound at the time of the call, so the
    // vertex buffer has to be set up before the pointers below. The CPU list reserves the same
    // 24576 vertices, 4096 quads, and grows only on a frame that needs more.
    vertex_buffer_.init(static_cast<GLsizeiptr>(max_vertices * sizeof(Vertex)));
    vertices_.reserve(max_vertices);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, params)));
    glBindVertexArray(0);
    return font_ok;
}

// The font is moved to a local first because init() takes it by value and then assigns font_.
// release() has to come before that, while font_ still holds the atlas whose GL side is to be
// dropped.
void UiRenderer::rebuild() {
    release();
    FontAtlas font = std::move(font_);
    init(std::move(font));
}

// Needs the GL context that owns the objects. Zeroing vao_ makes a second call skip the delete.
void UiRenderer::release() {
    font_.release();
    vertex_buffer_.release();
    if (vao_) {
        glDeleteVertexArrays(1, &vao_);
    }
    vao_ = 0;
    for (auto& program : programs_) {
        program = GlProgram();
    }
}

// Queues one quad whose shape is cut out by the fragment shader. A rectangle without area, or with
// both colours fully transparent, adds nothing; one visible colour is enough to keep it, as a
// gradient may fade out.
void UiRenderer::rounded_rect(const Rect& rect, glm::vec4 top, glm::vec4 bottom, float radius,
                              int mode, float fill) {
    if (rect.width() <= 0 || rect.height() <= 0 || (top.a <= 0 && bottom.a <= 0)) {
        return;
    }
    // One pixel of margin so the antialiased edge is not cut off.
    const glm::vec2 half = rect.size() * 0.5f;
    const glm::vec2 centre = rect.centre();
    // Mode 3 (radial fill) takes the fill where the others take the radius;
    // mode 4 (outline) carries its band width, under 32 px, as a fraction.
    const float code =
        mode == 4 ? 4.0f + std::clamp(fill, 0.0f, 31.0f) / 64.0f : static_cast<float>(mode);
    // An outline 5 px wide is sent as 4 + 5/64 = 4.078125, and the shader gets 5 back from (x - 4)
    // * 64. The clamp at 31 keeps the code below 4.5, well clear of the next whole mode.
    const glm::vec4 params(code, half.x, half.y, mode == 3 ? fill : radius);
    const glm::vec2 m(1.0f);
    // Corners run counter-clockwise from the bottom left, and the two upper ones take the top
    // colour. The margin is added to the uv as well as to the position: a 100 by 40 rectangle has
    // uv from -51 to 51 and -21 to 21, so the shader's distance is 0 on the true edge and alpha
    // has reached 0 at the quad's border.
    const Vertex a{centre + glm::vec2(-half.x, -half.y) - glm::vec2(m.x, m.y),
                   glm::vec2(-half.x, -half.y) - m, bottom, params};
    const Vertex b{centre + glm::vec2(half.x, -half.y) + glm::vec2(m.x, -m.y),
                   glm::vec2(half.x, -half.y) + glm::vec2(m.x, -m.y), bottom, params};
    const Vertex c{centre + half + m, half + m, top, params};
    const Vertex d{centre + glm::vec2(-half.x, half.y) + glm::vec2(-m.x, m.y),
                   glm::vec2(-half.x, half.y) + glm::vec2(-m.x, m.y), top, params};
    begin_run(mode == 3 ? Radial : Shapes);
    // Two triangles sharing the diagonal from a to c. flush() cuts the list at multiples of six,
    // so whatever is appended must keep to six vertices a quad.
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// Call it before appending, because a new run starts at the current end of vertices_. A run stores
// no end: it lasts until the next one starts, or to the end of the list. Neighbouring quads of one
// kind share a run and so a draw call.
void UiRenderer::begin_run(Kind kind) {
    if (runs_.empty() || runs_.back().kind != kind) {
        runs_.push_back({kind, vertices_.size()});
    }
}

// Works in two passes: the first splits the runs into lines, with pen positions counted from 0 on
// each line, and the second moves the lines to their place in the rectangle. The result holds
// baseline pen positions in screen pixels, and is empty when no font is loaded or em is not
// positive.
std::vector<UiRenderer::PlacedGlyph>
UiRenderer::layout_text(const std::vector<engine::TextRun>& runs, float em, const Rect& rect,
                        TextAlignment alignment, bool wrap) const {
    std::vector<PlacedGlyph> placed;
    if (!font_.loaded() || em <= 0) {
        return placed;
    }
    const float k = em / FontAtlas::atlas_em;
    struct Item {
        char32_t code;
        glm::vec4 color;
        float x; // pen position within its line
    };
    // The two vectors grow together: widths[l] is the pen position after the last item of
    // lines[l]. They start with one line, so back() is valid from the first character on.
    std::vector<std::vector<Item>> lines(1);
    std::vector<float> widths(1, 0.0f);
    for (const auto& run : runs) {
        for (std::size_t i = 0; i < run.text.size();) {
            // Moves i past the character it decodes, which is why the loop header has no step.
            const char32_t code = FontAtlas::next_code_point(run.text, i);
            if (code == U'\n') {
                lines.emplace_back();
                widths.push_back(0.0f);
                continue;
            }
            if (code == U'\r') {
                continue;
            }
            auto& line = lines.back();
            const char32_t previous = line.empty() ? 0 : line.back().code;
            const auto* glyph = font_.glyph(code);
            // A character the font lacks takes no width; it stays in the line, and text() later
            // skips it.
            const float advance = glyph ? (glyph->advance + font_.kerning(previous, code)) * k : 0;
            float& width = widths.back();
            // A space may hang over the edge, since breaking there would start the next line with
            // it. The half pixel absorbs rounding when the text exactly fits, and an empty line
            // accepts its first character however wide. A word with no space before it runs past
            // the edge instead of being split.
            if (wrap && code != U' ' && width + advance > rect.width() + 0.5f && !line.empty()) {
                // Break at the last space of the line, moving the word down.
                auto space = std::find_if(line.rbegin(), line.rend(),
                                          [](const Item& item) { return item.code == U' '; });
                // With advances of 10, no kerning and a width of 42, "ab cd" reaches d at pen 40,
                // and 50 is over 42.5. The line is cut at the space, which stood at 20: "ab" keeps
                // width 20, c moves to 0 on a new line of width 10, and d then follows at 10.
                if (space != line.rend()) {
                    const auto cut = space.base(); // first item after the space
                    std::vector<Item> word(cut, line.end());
                    // The pen position of the space is the width of the text before it; it must be
                    // read before the erase removes that item.
                    const float line_width = (cut - 1)->x;
                    line.erase(cut - 1, line.end());
                    // Written before the push_back calls below, which may move the vectors'
                    // storage and leave the references width and line dangling.
                    width = line_width;
                    float x = 0;
                    for (auto& item : word) {
                        const auto* g = font_.glyph(item.code);
                        item.x = x;
                        x += g ? g->advance * k : 0;
                    }
                    lines.push_back(std::move(word));
                    widths.push_back(x);
                }
            }
            // Fetched again rather than reusing line and width, as a break may have added a line
            // and invalidated both.
            auto& current = lines.back();
            current.push_back({code, run.color, widths.back()});
            widths.back() += advance;
        }
    }
    // Descent is subtracted, so it counts as negative below the baseline. The block leaves out the
    // gap under its last line: three lines of height 12 with a gap of 2 make 34.
    const float line_height = (font_.ascent() - font_.descent() + font_.line_gap()) * k;
    const float block = static_cast<float>(lines.size()) * line_height - font_.line_gap() * k;
    // The y of the block's upper edge. For a rectangle from 0 to 100 and a block of 34 it is 100
    // for upper, 67 for middle and 34 for lower alignment.
    float top = rect.max.y;
    if (!vertical_upper(alignment)) {
        top = vertical_lower(alignment) ? rect.min.y + block : rect.centre().y + block * 0.5f;
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float width = widths[l];
        // Trailing spaces do not count towards centring.
        for (auto it = lines[l].rbegin(); it != lines[l].rend() && it->code == U' '; ++it) {
            // An item's x is the width before it, so each step back drops one space. Right
            // alignment uses this width too.
            width = it->x;
        }
        float left = rect.min.x;
        if (horizontal_right(alignment)) {
            left = rect.max.x - width;
        } else if (!horizontal_left(alignment)) {
            left = rect.centre().x - width * 0.5f;
        }
        const float baseline = top - font_.ascent() * k - static_cast<float>(l) * line_height;
        for (const auto& item : lines[l]) {
            placed.push_back({item.code, {left + item.x, baseline}, em, item.color});
        }
    }
    return placed;
}

// Wraps to the rectangle's width. alpha multiplies the alpha of each run's own colour.
void UiRenderer::text(const std::vector<engine::TextRun>& runs, float em, const Rect& rect,
                      TextAlignment alignment, float alpha, bool shadow) {
    const auto placed = layout_text(runs, em, rect, alignment, true);
    const float k = em / FontAtlas::atlas_em;
    auto emit = [&](const PlacedGlyph& g, glm::vec2 shift, glm::vec4 colour, int mode) {
        const auto* glyph = font_.glyph(g.code);
        // Covers missing glyphs and those without a picture, such as a space, which move the pen
        // but need no quad.
        if (!glyph || glyph->size.x <= 0) {
            return;
        }
        // The glyph's vertical offset counts downwards while the screen's y goes up, hence the
        // sign. The v coordinates are swapped for the same reason: the bottom corners take
        // uv_max.y.
        const glm::vec2 top_left =
            g.pen + shift + glm::vec2(glyph->offset.x * k, -glyph->offset.y * k);
        const glm::vec2 size = glyph->size * k;
        const glm::vec4 params(static_cast<float>(mode), 0, 0, 0);
        const Vertex a{
            top_left + glm::vec2(0, -size.y), {glyph->uv_min.x, glyph->uv_max.y}, colour, params};
        const Vertex b{top_left + glm::vec2(size.x, -size.y), glyph->uv_max, colour, params};
        const Vertex c{
            top_left + glm::vec2(size.x, 0), {glyph->uv_max.x, glyph->uv_min.y}, colour, params};
        const Vertex d{top_left, glyph->uv_min, colour, params};
        begin_run(Glyphs);
        vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    };
    if (shadow) {
        // The shadows go in before any letter, so that a letter's shadow cannot darken its
        // neighbour. At an em of 44 they fall 2 px down and 1.2 px to the right; small text still
        // gets a full pixel down.
        const float drop = std::max(1.0f, em / 22.0f);
        for (const auto& g : placed) {
            emit(g, {drop * 0.6f, -drop}, glm::vec4(0, 0, 0, 0.5f * g.color.a * alpha), 2);
        }
    }
    for (const auto& g : placed) {
        emit(g, {0, 0}, glm::vec4(glm::vec3(g.color), g.color.a * alpha), 1);
    }
}

// Walks the canvas's objects once, handing each one's placement (scale, offset, alpha, greyed,
// pressed) down to its children. This needs draw_order() to list a parent before its children: an
// object whose parent has not been met starts from the default placement.
void UiRenderer::draw_canvas(engine::World& world, engine::Canvas& canvas) {
    std::unordered_map<const engine::GameObject*, const engine::PanelBinding*> bindings;
    for (auto* animator : world.find_components<engine::PanelAnimator>()) {
        for (const auto& binding : animator->bindings()) {
            if (auto* panel = binding.panel.get()) {
                // If several bindings name the same panel, the last one found decides its
                // transition.
                bindings[panel] = &binding;
            }
        }
    }
    const glm::vec2 screen = canvas.screen_size();
    const float ui_scale = canvas.scale_factor();
    const auto* navigator = world.service<engine::FocusNavigator>();
    const engine::Selectable* focused =
        navigator && navigator->focus_visible() ? navigator->focused() : nullptr;
    // Kept until after the loop, because widgets drawn later could otherwise cover the ring.
    std::optional<std::pair<Rect, float>> focus_ring; // where it was drawn, and its alpha
    std::unordered_map<const engine::GameObject*, Placement> placements;
    for (auto* object : canvas.draw_order()) {
        Placement placement;
        if (object != &canvas.game_object()) {
            if (auto found = placements.find(object->parent()); found != placements.end()) {
                placement = found->second;
            }
        }
        auto* transform = object->get_component<engine::RectTransform>();
        // An object without a RectTransform borrows the canvas's rectangle for the sums below but
        // draws nothing itself.
        Rect layout = transform ? transform->screen_rect() : canvas.screen_rect();
        // Backdrops and dims that cover the safe area cover the notch's strip too.
        if (const Rect safe = canvas.screen_rect();
            layout.min == safe.min && layout.max == safe.max) {
            layout = {glm::vec2(0.0f), screen};
        }
        if (auto bound = bindings.find(object); bound != bindings.end()) {
            // 1 is fully shown and 0 fully hidden. A slide moves the panel by the hidden share of
            // a whole screen, so at 0 it is one screen away, and with y up a panel from the top
            // starts at a positive shift.
            const float v = engine::PanelAnimator::visibility_of(world, *object);
            const float hidden = 1.0f - v;
            float s = 1.0f;
            glm::vec2 shift(0.0f);
            switch (bound->second->transition) {
            case engine::PanelTransition::Fade:
                placement.alpha *= v;
                break;
            case engine::PanelTransition::SlideFromTop:
                shift.y = hidden * screen.y;
                break;
            case engine::PanelTransition::SlideFromBottom:
                shift.y = -hidden * screen.y;
                break;
            case engine::PanelTransition::SlideFromLeft:
                shift.x = -hidden * screen.x;
                break;
            case engine::PanelTransition::SlideFromRight:
                shift.x = hidden * screen.x;
                break;
            case engine::PanelTransition::Scale:
                s = 0.7f + 0.3f * v;
                placement.alpha *= v;
                break;
            }
            // Scaling by s about the centre c maps p to s * p + (1 - s) * c, and the parent's
            // placement is applied to that. With parent scale 0.5 and offset 10, c = 100 and s =
            // 0.7, the offset becomes 0.5 * 30 + 10 = 25 and the scale 0.35; the centre lands on
            // 60, just where the parent alone would put it. The offset must be updated first, as
            // it needs the parent's scale.
            const glm::vec2 own_offset = (1.0f - s) * layout.centre() + shift;
            placement.offset = placement.scale * own_offset + placement.offset;
            placement.scale *= s;
        }
        if (const float s = object->local_scale().x; s != 1.0f && transform) {
            // An animated widget grows and shrinks about its own centre.
            const glm::vec2 own_offset = (1.0f - s) * layout.centre();
            placement.offset = placement.scale * own_offset + placement.offset;
            placement.scale *= s;
        }
        auto* control = object->get_component<engine::Selectable>();
        if (control) {
            // Greying adds up, so a disabled control greys whatever is inside it. Pressed is
            // replaced instead: a child that is a control itself shows its own state, while a
            // plain label follows the control around it.
            placement.greyed = placement.greyed || !control->interactable;
            placement.pressed = control->pressed();
        }
        if (control && control->pressed() && transform) {
            // Pressed controls sink a little towards their centre.
            const float s = 0.95f;
            const glm::vec2 own_offset = (1.0f - s) * layout.centre();
            placement.offset = placement.scale * own_offset + placement.offset;
            placement.scale *= s;
        }
        // Stored before the skip below, so that children of an object without a RectTransform
        // still inherit its placement.
        placements[object] = placement;
        // An alpha of 0.003 is less than one step of an 8-bit channel (1/255, about 0.0039), so
        // nothing visible is lost.
        if (placement.alpha <= 0.003f || !transform) {
            continue;
        }
        const Rect rect = place(layout, placement.scale, placement.offset);
        if (control && control == focused) {
            focus_ring = {rect, placement.alpha};
        }
        const float tint = placement.pressed ? 0.78f : 1.0f;
        // Gives a widget's colour its state: darker while pressed, then greyed, then faded with
        // its panel. Colours that bypass it would stay bright on a disabled or fading widget.
        auto finish = [&](glm::vec4 colour) {
            colour = shade(colour, tint);
            if (placement.greyed) {
                colour = grey(colour);
            }
            colour.a *= placement.alpha;
            return colour;
        };
        for (auto* image : object->get_components<engine::Image>()) {
            if (!image->enabled()) {
                continue;
            }
            const glm::vec4 colour = finish(image->color);
            // Backdrops get square corners, since rounded ones would let the scene show in the
            // corners of the screen. The 2% allowance keeps this true while one is slightly scaled
            // down.
            const bool full_screen =
                rect.width() >= screen.x * 0.98f && rect.height() >= screen.y * 0.98f;
            const float radius = full_screen ? 0.0f : corner_radius(rect, ui_scale);
            // A radial image is just its pie: backing and outline are passed over.
            if (image->fill_direction == engine::FillDirection::Radial) {
                if (image->fill_amount() > 0) {
                    rounded_rect(rect, colour, colour, 0, 3, image->fill_amount());
                }
                continue;
            }
            if (image->backing.a > 0) {
                const glm::vec4 plate = finish(image->backing);
                rounded_rect(rect, plate, plate, radius);
            }
            const Rect filled = image->filled_rect(rect);
            // The radius may not exceed half of the filled part's smaller side: in a bar 20 px
            // high with a radius of 10, a fill 10 px wide gets a radius of 5.
            const float r = std::min(radius, std::min(filled.width(), filled.height()) * 0.5f);
            rounded_rect(filled, shade(colour, 1.12f), shade(colour, 0.88f), r);
            if (image->outline.a > 0 && image->outline_width > 0) {
                const glm::vec4 rim = finish(image->outline);
                // Follows the whole rectangle rather than the filled part, so a bar's frame stays
                // put as it empties.
                rounded_rect(rect, rim, rim, radius, 4,
                             std::max(1.0f, image->outline_width * ui_scale));
            }
        }
        if (auto* bar = object->get_component<engine::Scrollbar>()) {
            const Rect handle = bar->handle_rect(rect);
            rounded_rect(handle, finish({0.95f, 0.95f, 1.0f, 0.95f}),
                         finish({0.8f, 0.82f, 0.9f, 0.95f}),
                         std::min(handle.width(), handle.height()) * 0.5f);
        }
        if (auto* slider = object->get_component<engine::Slider>()) {
            const float t = slider->normalized_value();
            const bool vertical = slider->direction == engine::SlideDirection::BottomToTop ||
                                  slider->direction == engine::SlideDirection::TopToBottom;
            // The knob is a little larger than the track is thick: on a track 20 px high it is 24
            // px across and stands out 2 px on either side.
            const float knob = (vertical ? rect.width() : rect.height()) * 1.2f;
            glm::vec2 at = vertical ? glm::vec2(rect.centre().x, rect.min.y + t * rect.height())
                                    : glm::vec2(rect.min.x + t * rect.width(), rect.centre().y);
            const Rect handle{at - glm::vec2(knob * 0.5f), at + glm::vec2(knob * 0.5f)};
            rounded_rect(handle, finish(glm::vec4(1.0f)), finish({0.85f, 0.87f, 0.92f, 1.0f}),
                         knob * 0.5f);
        }
        if (auto* label = object->get_component<engine::Text>(); label && label->enabled()) {
            // A copy, so recolouring the runs for this frame leaves the label's own colours alone.
            auto runs = label->runs();
            for (auto& run : runs) {
                run.color = finish(run.color);
            }
            // The font shrinks and grows with the placement just as rect does, so the line breaks
            // hold while a panel is scaling.
            const float em = static_cast<float>(label->font_size) * ui_scale * placement.scale;
            // Alpha is 1 here because finish() has already put the panel's fade into the run
            // colours.
            text(runs, em, rect, label->alignment, 1.0f);
        }
    }
    if (focus_ring) {
        // Over the control and its label, so it reads on any colour: a soft
        // halo with a crisp gold ring inside it, a little clear of the edge.
        const auto& [rect, alpha] = *focus_ring;
        // Outline bands lie inside the edge of their rectangle, so the widths stack outwards. At a
        // ui_scale of 1 the ring covers 4 to 7 px from the control and the halo 7 to 12 px.
        const float gap = 4.0f * ui_scale;
        const float ring = std::max(2.0f, 3.0f * ui_scale);
        const float halo = std::max(3.0f, 5.0f * ui_scale);
        // rect is a structured binding, which C++17 does not let a lambda capture by name, hence
        // the alias.
        auto grown = [&ring_rect = rect](float by) {
            return Rect{ring_rect.min - glm::vec2(by), ring_rect.max + glm::vec2(by)};
        };
        // Each band adds its own growth to this radius, which keeps the corners concentric with
        // the control's.
        const float radius = corner_radius(rect, ui_scale);
        rounded_rect(grown(gap + ring + halo), {1.0f, 0.85f, 0.35f, 0.28f * alpha},
                     {1.0f, 0.75f, 0.25f, 0.28f * alpha}, radius + gap + ring + halo, 4, halo);
        rounded_rect(grown(gap + ring), {1.0f, 0.92f, 0.45f, alpha}, {1.0f, 0.78f, 0.2f, alpha},
                     radius + gap + ring, 4, ring);
    }
}

// In pixels from the bottom left, laid out for a screen 720 high and scaled by height. At 1280 by
// 720 it spans (1020, 40) to (1240, 110).
Rect UiRenderer::skip_button_rect(glm::ivec2 size) {
    const float s = static_cast<float>(size.y) / 720.0f;
    const glm::vec2 max(static_cast<float>(size.x) - 40 * s, 40 * s + 70 * s);
    return {max - glm::vec2(220 * s, 70 * s), max};
}

// Sizes scale with the screen's height alone. At 1280 by 720 the box runs from (280, 170) to
// (1000, 550), and the text bands are measured from its corners.
void UiRenderer::sponsor_card(glm::ivec2 size, const engine::SponsorCard& card) {
    const glm::vec2 screen(size);
    const float s = screen.y / 720.0f;
    rounded_rect({{0, 0}, screen}, {0.10f, 0.13f, 0.24f, 0.97f}, {0.02f, 0.03f, 0.07f, 0.97f}, 0);
    const Rect box{screen * 0.5f - glm::vec2(360, 190) * s,
                   screen * 0.5f + glm::vec2(360, 190) * s};
    rounded_rect(box, {0.98f, 0.72f, 0.16f, 1.0f}, {0.90f, 0.45f, 0.10f, 1.0f}, 24 * s);
    const glm::vec4 dark(0.08f, 0.06f, 0.10f, 1.0f);
    text({{"SPONSORED", dark}}, 22 * s,
         {box.min + glm::vec2(0, 280 * s), box.max - glm::vec2(0, 30 * s)},
         TextAlignment::MiddleCenter, 1.0f, false);
    text({{card.title, glm::vec4(1.0f)}}, 54 * s,
         {box.min + glm::vec2(20 * s, 120 * s), box.max - glm::vec2(20 * s, 90 * s)},
         TextAlignment::MiddleCenter, 1.0f);
    // Rounded up, so 4.2 seconds read as 5 and 0 appears only when the time is up; a negative rest
    // counts as 0.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, card.seconds_left)));
    text({{fmt::format("Reward in {} s", seconds), dark}}, 26 * s,
         {box.min + glm::vec2(0, 30 * s), box.min + glm::vec2(box.width(), 100 * s)},
         TextAlignment::MiddleCenter, 1.0f, false);
    if (card.skip_allowed) {
        const Rect skip = skip_button_rect(size);
        rounded_rect(skip, {0.25f, 0.28f, 0.36f, 0.95f}, {0.15f, 0.17f, 0.22f, 0.95f}, 14 * s);
        text({{"SKIP  \u25b6", glm::vec4(1.0f)}}, 26 * s, skip, TextAlignment::MiddleCenter, 1.0f);
    }
}

void UiRenderer::notice(glm::ivec2 size, const std::string& message) {
    const float s = static_cast<float>(size.y) / 720.0f;
    // Measured at the size it is drawn in, plus 30 px of padding on either side at a height of
    // 720, which leaves the message room on one line. The radius of 28 is half the box's height,
    // making it a pill.
    const float width = font_.measure(message, 24 * s) + 60 * s;
    const glm::vec2 centre(static_cast<float>(size.x) * 0.5f, 140 * s);
    const Rect box{centre - glm::vec2(width * 0.5f, 28 * s),
                   centre + glm::vec2(width * 0.5f, 28 * s)};
    rounded_rect(box, {0.1f, 0.12f, 0.18f, 0.9f}, {0.05f, 0.06f, 0.1f, 0.9f}, 28 * s);
    text({{message, glm::vec4(1.0f)}}, 24 * s, box, TextAlignment::MiddleCenter, 1.0f);
}

// All of the frame's quads in one write, drawn in their order, each run of
// one kind with its own program.
void UiRenderer::flush(glm::ivec2 size) {
    if (vertices_.empty()) {
        return;
    }
    // One unit is one pixel with the origin at the bottom left, which the shaders' antialiasing
    // relies on.
    const glm::mat4 projection =
        glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y));
    // Uniform values belong to a program, so each variant needs its own copy. A variant that does
    // not use the font may have no such uniform; GL ignores a value set at location -1.
    for (const auto& program : programs_) {
        program.use();
        glUniformMatrix4fv(program.uniform("u_projection"), 1, GL_FALSE,
                           glm::value_ptr(projection));
        glUniform1i(program.uniform("u_font"), 0);
        glUniform1f(program.uniform("u_edge"), FontAtlas::edge);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_.texture());
    glBindVertexArray(vao_);
    const auto stride = static_cast<GLsizeiptr>(sizeof(Vertex));
    // Whole quads a write, when a screen has more than the buffer takes.
    const std::size_t chunk = static_cast<std::size_t>(vertex_buffer_.elements(stride)) / 6 * 6;
    for (std::size_t first = 0; first < vertices_.size(); first += chunk) {
        const std::size_t end = std::min(first + chunk, vertices_.size());
        const GLintptr offset = vertex_buffer_.write(
            vertices_.data() + first, static_cast<GLsizeiptr>(end - first) * stride, stride);
        // The write lands on a whole number of strides, so the division is exact and gives the
        // index of the chunk's first vertex.
        const auto base = static_cast<GLint>(offset / stride);
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            // The part of the run inside this chunk. With chunks of 24576, a run from 24000 to
            // 25200 is drawn as 576 vertices at the end of the first write and 624 at the start of
            // the second.
            const std::size_t from = std::max(runs_[r].first, first);
            const std::size_t to =
                std::min(r + 1 < runs_.size() ? runs_[r + 1].first : vertices_.size(), end);
            if (from >= to) {
                continue;
            }
            programs_[runs_[r].kind].use();
            glDrawArrays(GL_TRIANGLES, base + static_cast<GLint>(from - first),
                         static_cast<GLsizei>(to - from));
        }
    }
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
}

// Queues from back to front: canvases, overlay labels, notice, then the sponsor card over
// everything. Blending is switched off again at the end, but depth testing and culling stay off,
// so a later 3D pass must enable what it needs.
void UiRenderer::draw(engine::World& world, glm::ivec2 size, const Extras& extras) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that an opaque target stays opaque: a half-transparent quad
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    vertices_.clear();
    runs_.clear();
    // Rewinds the stream buffer, so this frame's writes start from its beginning; it belongs here,
    // once a frame, and not in the chunk loop of flush().
    vertex_buffer_.next_frame();
    auto canvases = engine::Canvas::in_input_order(world);
    // Walked backwards, so the canvas that comes first for input is drawn last and lies on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        draw_canvas(world, **it);
    }
    if (auto* overlay = world.service<engine::GuiOverlay>()) {
        const float height = static_cast<float>(size.y);
        for (const auto& label : overlay->labels()) {
            // Overlay font sizes are used as screen pixels, with no canvas scale applied.
            text(engine::RichText::parse(label.text, label.style.color),
                 static_cast<float>(label.style.font_size), label.rect.to_screen(height),
                 label.style.alignment, 1.0f);
        }
    }
    if (!extras.notice.empty()) {
        notice(size, extras.notice);
    }
    if (extras.card.showing) {
        sponsor_card(size, extras.card);
    }
    flush(size);
    glDisable(GL_BLEND);
}

} // namespace platform
