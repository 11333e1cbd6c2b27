/*
 * Strict readers for single words, plus a UTF-8 check and the way back from words to text. The
 * parsers give a value only when the entire word is valid; first_bad_utf8 is the other way round,
 * and nothing means the text is good.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Reading the words of a scenario line, shared by the runner's commands.
namespace platform::scenario_words {

// "-12" is read, while "12x", " 12", "+12", an empty word and values too large for long long give
// nothing.
inline std::optional<long long> parse_integer(std::string_view text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// from_chars also reads "inf" and "nan", hence the finite test.
inline std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

inline std::optional<bool> parse_bool(std::string_view text) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    return std::nullopt;
}

// The offset of the first byte that does not belong to well-formed UTF-8
// (no overlong forms, no surrogates, nothing past U+10FFFF), or nothing.
inline std::optional<std::size_t> first_bad_utf8(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        std::size_t length = 1;
        // These bounds apply to the second byte only. ED A0 80 would encode the surrogate U+D800;
        // after ED `high` is 0x9f, so A0 is refused.
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        } else {
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // A sequence cut off by the end of the text is reported at its lead byte.
            if (i + k >= text.size()) {
                return i;
            }
            const unsigned char next = byte(i + k);
            const bool in_range =
                k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xbf;
            if (!in_range) {
                return i;
            }
        }
        i += length;
    }
    return std::nullopt;
}

// Words are separated by one space, whatever spacing the line had.
inline std::string join(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

} // namespace platform::scenario_words
