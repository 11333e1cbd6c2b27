#include "platform/desktop/FontAtlas.hpp"

#include "engine/core/Log.hpp"

#include <fstream>
#include <iterator>
#include <stb_truetype.h>

namespace platform {
namespace {

constexpr int padding = 6;
constexpr unsigned char on_edge = 178; // FontAtlas::edge * 255
constexpr float distance_scale = static_cast<float>(on_edge) / padding;

std::uint64_t pair_key(char32_t a, char32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

} // namespace

bool FontAtlas::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (file_.empty() ||
        !stbtt_InitFont(&font, file_.data(), stbtt_GetFontOffsetForIndex(file_.data(), 0))) {
        engine::log_error("font {} cannot be read; text will not be drawn", file.string());
        file_.clear();
        return false;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, atlas_em);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(descent) * scale;
    line_gap_ = static_cast<float>(gap) * scale;

    std::vector<char32_t> codes;
    for (char32_t c = 32; c < 127; ++c) {
        codes.push_back(c);
    }
    for (char32_t c = 160; c < 256; ++c) {
        codes.push_back(c);
    }
    for (char32_t c : {U'\u2022', U'\u2013', U'\u2014', U'\u2026', U'\u20ac', U'\u2190', U'\u2192',
                       U'\u25b6', U'\u2605', U'\ufffd'}) {
        codes.push_back(c);
    }
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
    int x = 1, y = 1, row = 0;
    for (char32_t code : codes) {
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&font, scale, static_cast<int>(code), padding,
                                                   on_edge, distance_scale, &w, &h, &xoff, &yoff);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(code), &advance, &bearing);
        Glyph glyph;
        glyph.advance = static_cast<float>(advance) * scale;
        if (sdf) {
            if (x + w + 1 > width_) {
                x = 1;
                y += row + 1;
                row = 0;
            }
            if (y + h + 1 > height_) {
                stbtt_FreeSDF(sdf, nullptr);
                break;
            }
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    pixels_[static_cast<std::size_t>((y + j) * width_ + x + i)] = sdf[j * w + i];
                }
            }
            stbtt_FreeSDF(sdf, nullptr);
            glyph.uv_min = {static_cast<float>(x) / width_, static_cast<float>(y) / height_};
            glyph.uv_max = {static_cast<float>(x + w) / width_,
                            static_cast<float>(y + h) / height_};
            glyph.offset = {static_cast<float>(xoff), static_cast<float>(yoff)};
            glyph.size = {static_cast<float>(w), static_cast<float>(h)};
            x += w + 1;
            row = std::max(row, h);
        }
        glyphs_[code] = glyph;
    }
    for (char32_t a = 32; a < 127; ++a) {
        for (char32_t b = 32; b < 127; ++b) {
            const int kern =
                stbtt_GetCodepointKernAdvance(&font, static_cast<int>(a), static_cast<int>(b));
            if (kern != 0) {
                kerning_[pair_key(a, b)] = static_cast<float>(kern) * scale;
            }
        }
    }
    file_.clear();
    return true;
}

void FontAtlas::upload() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void FontAtlas::release() {
    if (texture_) {
        glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
}

const FontAtlas::Glyph* FontAtlas::glyph(char32_t code) const {
    auto found = glyphs_.find(code);
    if (found == glyphs_.end()) {
        found = glyphs_.find(U'\ufffd');
    }
    return found == glyphs_.end() ? nullptr : &found->second;
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    auto found = kerning_.find(pair_key(left, right));
    return found == kerning_.end() ? 0.0f : found->second;
}

float FontAtlas::measure(std::string_view utf8, float em) const {
    const float k = em / atlas_em;
    float width = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t code = next_code_point(utf8, i);
        if (const Glyph* g = glyph(code)) {
            width += (g->advance + kerning(previous, code)) * k;
        }
        previous = code;
    }
    return width;
}

char32_t FontAtlas::next_code_point(std::string_view text, std::size_t& index) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    int extra = lead < 0x80         ? 0
                : (lead >> 5) == 6  ? 1
                : (lead >> 4) == 14 ? 2
                : (lead >> 3) == 30 ? 3
                                    : -1;
    if (extra < 0 ||
        index + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++index;
        return U'\ufffd';
    }
    char32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(index + static_cast<std::size_t>(i));
        if ((next & 0xc0) != 0x80) {
            index += static_cast<std::size_t>(i);
            return U'\ufffd';
        }
        code = (code << 6) | (next & 0x3f);
    }
    index += static_cast<std::size_t>(extra) + 1;
    return code;
}

} // namespace platform
