#pragma once

#include <string>

namespace engine {

// The number formats of the screens, in the device's number format (its
// decimal separator).
class NumberFormat {
public:
    static void set_decimal_separator(char separator);
    static char decimal_separator();

    // Fixed point: "F" is fixed(v, 2), "F1" fixed(v, 1), "F0" fixed(v, 0).
    static std::string fixed(double value, int decimals);
    static std::string F(double value) { return fixed(value, 2); }
    static std::string F1(double value) { return fixed(value, 1); }
    static std::string F0(double value) { return fixed(value, 0); }
    // The "0" format: rounded to an integer.
    static std::string integer(double value) { return fixed(value, 0); }
    static std::string integer(long long value);
    // Shortest form that reads back as the same float: 2.8 shows "2.8", 2.0 shows "2".
    static std::string general(float value);
    // A float shown as an integer: truncated toward zero.
    static std::string truncated(double value);
};

} // namespace engine
