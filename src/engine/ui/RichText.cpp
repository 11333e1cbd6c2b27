/*
 * Splits a label into coloured runs in two passes. tokenize cuts the text into plain pieces and
 * tags, then pairs each closing tag with the latest open one; parse walks the tokens with a stack
 * of colours, pushing and popping on paired tags and appending the raw text of everything else in
 * the current colour. Pairing has to come first, because whether an opening tag counts depends on
 * text further on.
 */
#include "engine/ui/RichText.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {

struct NamedColor {
    std::string_view name;
    unsigned rgb;
};

// The usual web colour names.
constexpr std::array<NamedColor, 23> named_colors{{
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
}};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char may hold for non-ASCII bytes.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A piece of the input. The raw view points into the caller's text, so tokens must not outlive it.
// matched is set by the pairing pass, and only on tags.
struct Token {
    enum class Kind { Text, Open, Close } kind = Kind::Text;
    std::string_view raw;
    glm::vec4 color{1.0f};
    bool matched = false;
};

// "<color=...>" at the start of `rest`, with its colour; the tag's length or 0.
std::size_t open_tag(std::string_view rest, glm::vec4& color) {
    constexpr std::string_view prefix = "<color=";
    if (rest.size() < prefix.size() ||
        !equals_ignoring_case(rest.substr(0, prefix.size()), prefix)) {
        return 0;
    }
    // The first '>' ends the tag, even one inside quotes.
    const std::size_t close = rest.find('>', prefix.size());
    if (close == std::string_view::npos) {
        return 0;
    }
    std::string_view value = rest.substr(prefix.size(), close - prefix.size());
    // The length check keeps a lone quote from serving as both its own opening and closing;
    // mismatched quotes stay in the value, which then fails to parse as a colour.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    auto parsed = RichText::parse_color(value);
    if (!parsed) {
        return 0;
    }
    color = *parsed;
    return close + 1;
}

std::size_t close_tag(std::string_view rest) {
    constexpr std::string_view tag = "</color>";
    return rest.size() >= tag.size() && equals_ignoring_case(rest.substr(0, tag.size()), tag)
               ? tag.size()
               : 0;
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t text_start = 0;
    // Emits the pending text up to a tag; adjacent tags leave nothing between them and add no
    // token.
    auto flush_text = [&](std::size_t end) {
        if (end > text_start) {
            tokens.push_back({Token::Kind::Text, text.substr(text_start, end - text_start)});
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        glm::vec4 color{1.0f};
        std::size_t length = 0;
        Token::Kind kind = Token::Kind::Text;
        if ((length = open_tag(rest, color)) > 0) {
            kind = Token::Kind::Open;
        } else if ((length = close_tag(rest)) > 0) {
            kind = Token::Kind::Close;
        } else {
            // This '<' starts no tag and stays in the pending text, because text_start does not
            // move. Scanning resumes one character on, so in "<<color=red>" the second '<' is
            // still recognised.
            ++i;
            continue;
        }
        flush_text(i);
        tokens.push_back({kind, rest.substr(0, length), color});
        i += length;
        text_start = i;
    }
    flush_text(text.size());

    // Indices of opening tags still waiting for a partner. In "<color=red>a<color=blue>b</color>"
    // the closing tag takes blue, the innermost; red stays unmatched and is shown as written.
    std::vector<std::size_t> open;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind == Token::Kind::Open) {
            open.push_back(t);
        } else if (tokens[t].kind == Token::Kind::Close && !open.empty()) {
            tokens[open.back()].matched = true;
            tokens[t].matched = true;
            open.pop_back();
        }
    }
    return tokens;
}

} // namespace

std::optional<glm::vec4> RichText::parse_color(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view digits = value.substr(1);
        // Six digits leave alpha at its initial 1; eight set it as the fourth channel.
        if (digits.size() != 6 && digits.size() != 8) {
            return std::nullopt;
        }
        glm::vec4 color{1.0f};
        for (std::size_t channel = 0; channel < digits.size() / 2; ++channel) {
            const int high = hex_digit(digits[channel * 2]);
            const int low = hex_digit(digits[channel * 2 + 1]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // Two digits make one byte: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.5.
            color[static_cast<int>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return color;
    }
    for (const auto& named : named_colors) {
        if (equals_ignoring_case(value, named.name)) {
            // Unpacks red, green and blue from high byte to low, always opaque: 0xffa500 gives
            // 255, 165 and 0, each divided by 255.
            return glm::vec4(static_cast<float>((named.rgb >> 16) & 0xff) / 255.0f,
                             static_cast<float>((named.rgb >> 8) & 0xff) / 255.0f,
                             static_cast<float>(named.rgb & 0xff) / 255.0f, 1.0f);
        }
    }
    return std::nullopt;
}

std::vector<TextRun> RichText::parse(std::string_view text, const glm::vec4& base_color) {
    std::vector<TextRun> runs;
    // The base colour sits at the bottom and is never popped, because each matched closing tag
    // comes after the opening tag it was paired with. colors.back() is therefore valid throughout.
    std::vector<glm::vec4> colors{base_color};
    auto append = [&](std::string_view piece) {
        if (piece.empty()) {
            return;
        }
        // Text in the same colour as the last run joins it, so an unmatched tag shown as written
        // does not split the text around it.
        if (!runs.empty() && runs.back().color == colors.back()) {
            runs.back().text.append(piece);
        } else {
            runs.push_back({std::string(piece), colors.back()});
        }
    };
    for (const auto& token : tokenize(text)) {
        if (!token.matched) {
            append(token.raw);
        } else if (token.kind == Token::Kind::Open) {
            colors.push_back(token.color);
        } else {
            colors.pop_back();
        }
    }
    return runs;
}

std::string RichText::plain(std::string_view text) {
    std::string result;
    // The colour passed is arbitrary, since only the texts of the runs are joined. Going through
    // parse keeps this result in step with what is drawn: unmatched tags remain in it.
    for (const auto& run : parse(text, glm::vec4(1.0f))) {
        result += run.text;
    }
    return result;
}

} // namespace engine
