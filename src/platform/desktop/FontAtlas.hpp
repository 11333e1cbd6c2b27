#pragma once

#include <cstdint>
#include <epoxy/gl.h>
#include <filesystem>
#include <glm/vec2.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A TrueType font rasterised once into a signed-distance atlas, so that one
// texture draws crisp text at every size, with soft shadows for free.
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

    // False (and a log line) when the file cannot be read or is not a font.
    bool load(const std::filesystem::path& file);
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

    // Width in pixels of a single line at an em size.
    float measure(std::string_view utf8, float em) const;
    // Next code point of a UTF-8 string; bad bytes read as U+FFFD.
    static char32_t next_code_point(std::string_view text, std::size_t& index);

private:
    std::vector<unsigned char> file_;
    std::vector<unsigned char> pixels_;
    int width_ = 1024;
    int height_ = 512;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_;
    float ascent_ = 0, descent_ = 0, line_gap_ = 0;
    GLuint texture_ = 0;
};

} // namespace platform
