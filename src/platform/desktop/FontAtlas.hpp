#pragma once

#include "platform/desktop/Gl.hpp"

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A TrueType font rasterised into a signed-distance atlas, so that one
// texture draws crisp text at every size, with soft shadows for free. It holds
// only the glyphs the game draws (glyph_set()); anything else draws as U+FFFD.
// Sizes here are em sizes in pixels, as font sizes are usually meant (stb's
// "pixel height" would be ascent minus descent, which sets text too small).
class FontAtlas {
public:
    static constexpr float atlas_em = 48.0f;
    // Distance field value (0..1) on the glyph outline.
    static constexpr float edge = 0.7f;

    struct Glyph {
        glm::vec2 uv_min{0.0f};
        glm::vec2 uv_max{0.0f};
        glm::vec2 offset{0.0f}; // top left of the bitmap from the pen, y down, atlas pixels
        glm::vec2 size{0.0f};   // atlas pixels
        float advance = 0;      // atlas pixels
    };

    // Printable ASCII and the few symbols the game's texts use.
    static const std::vector<char32_t>& glyph_set();

    // Rasterises the glyph set from a font file's bytes, on several threads.
    // False (and a log line) when the bytes are not a font.
    bool build(const std::vector<unsigned char>& font_file);
    // False (and a log line) when the file cannot be read or is not a font.
    bool load(const std::filesystem::path& file);

    // The atlas as bytes for a cache, stamped with `key`; read back only by
    // from_bytes with the same key. Anything else it refuses, leaving the atlas
    // as it was: a cache of another font, glyph set or build, cut short or
    // damaged.
    std::string to_bytes(std::uint64_t key) const;
    bool from_bytes(std::string_view bytes, std::uint64_t key);
    // What a cache of this font's atlas is stamped with: the font's bytes, the
    // glyph set and how glyphs are drawn.
    static std::uint64_t cache_key(const std::vector<unsigned char>& font_file);
    // The body of a cache with the checksum it must end with appended.
    static std::string seal(std::string body);

    // Needs a current GL context.
    void upload();
    void release();

    const Glyph* glyph(char32_t code) const;
    float kerning(char32_t left, char32_t right) const;
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float line_gap() const { return line_gap_; }
    GLuint texture() const { return texture_; }
    bool loaded() const { return !glyphs_.empty(); }
    glm::ivec2 pixel_size() const { return {width_, height_}; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }

    // Width in pixels of a single line at an em size.
    float measure(std::string_view utf8, float em) const;
    // Next code point of a UTF-8 string; bad bytes read as U+FFFD.
    static char32_t next_code_point(std::string_view text, std::size_t& index);

private:
    // Where a glyph's bitmap sits in the atlas, in pixels.
    struct Placed {
        char32_t code = 0;
        int x = 0, y = 0, w = 0, h = 0;
        int xoff = 0, yoff = 0;
        float advance = 0;
    };
    void place(const std::vector<Placed>& placed);

    std::vector<unsigned char> pixels_;
    int width_ = 1024;
    int height_ = 0;
    std::vector<Placed> placed_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_;
    float ascent_ = 0, descent_ = 0, line_gap_ = 0;
    GLuint texture_ = 0;
};

} // namespace platform
