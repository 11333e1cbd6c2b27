#pragma once

#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;
    glm::vec4 color{1.0f};
    bool operator==(const TextRun&) const = default;
};

// Colour tags in label texts: <color=red>, <color='cyan'>, <color="#ff0000">,
// <color=#ff000080>, closed by </color>, nested as deep as wanted. Only a
// well-formed tag with a matching partner counts; anything else (an unknown
// colour, an unclosed or stray tag, other tags) is shown as written, so a
// typo is visible rather than swallowed.
class RichText {
public:
    // The runs to draw, in order, with neighbouring runs of one colour merged.
    static std::vector<TextRun> parse(std::string_view text, const glm::vec4& base_color);
    // The text without its (valid) tags.
    static std::string plain(std::string_view text);
    // A colour name or #rrggbb / #rrggbbaa.
    static std::optional<glm::vec4> parse_color(std::string_view value);
};

} // namespace engine
