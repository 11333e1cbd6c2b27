/*
 * Turns numbers into text for the screens. Finite values are formatted with a point first, then
 * lose a meaningless minus sign, and last have the point replaced by the chosen separator. That
 * separator is one atomic shared by the whole process, so a change affects later calls everywhere.
 */
#include "engine/core/NumberFormat.hpp"

#include <atomic>
#include <cmath>
#include <fmt/format.h>

namespace engine {
namespace {

std::atomic<char> separator{'.'};

std::string localise(std::string text) {
    if (separator != '.') {
        for (char& c : text) {
            if (c == '.') {
                c = separator;
            }
        }
    }
    return text;
}

// "-0.00" is not a number a player should ever see.
std::string drop_negative_zero(std::string text) {
    // Without a digit from 1 to 9 the text is a zero: "-0.00" becomes "0.00", while "-0.01" keeps
    // its sign.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

} // namespace

void NumberFormat::set_decimal_separator(char value) {
    separator = value;
}
char NumberFormat::decimal_separator() {
    return separator;
}

std::string NumberFormat::fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    }
    // Ties round away from zero, as a reader of the screen expects.
    const double scale = std::pow(10.0, decimals);
    // With two decimals 0.125 scales to 12.5, rounds to 13 and shows "0.13"; formatting it
    // directly would give "0.12", since an exact tie goes to the even digit there.
    const double rounded = std::round(value * scale) / scale;
    return localise(drop_negative_zero(fmt::format("{:.{}f}", rounded, decimals)));
}

std::string NumberFormat::integer(long long value) {
    return fmt::format("{}", value);
}

std::string NumberFormat::general(float value) {
    if (!std::isfinite(value)) {
        return fixed(value, 0);
    }
    return localise(drop_negative_zero(fmt::format("{}", value)));
}

std::string NumberFormat::truncated(double value) {
    // The limit lies below 2^63, about 9.22e18, so the cast below stays in range.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) {
        return fixed(std::trunc(value), 0);
    }
    return fmt::format("{}", static_cast<long long>(std::trunc(value)));
}

} // namespace engine
