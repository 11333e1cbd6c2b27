/*
 * Checks where the next write into a fixed-size buffer goes, as pure arithmetic with no GL
 * context.
 */
#include "platform/desktop/StreamBuffer.hpp"

#include <gtest/gtest.h>

namespace {

struct Placement {
    const char* what;
    GLintptr used;
    GLsizeiptr bytes;
    GLintptr expected;
};

// A buffer of ten 96-byte instances.
TEST(StreamBuffer, WritesFollowEachOtherOnWholeElementsAndWrapWhenFull) {
    const GLsizeiptr stride = 96, capacity = 960;
    const Placement cases[] = {
        {"an empty buffer starts at its start", 0, 96, 0},
        {"after a write of other elements, at the next whole element", 100, 96, 192},
        {"exactly up to the end", 864, 96, 864},
        {"one byte too far wraps to the start", 865, 96, 0},
        {"a write as large as the buffer", 0, 960, 0},
        {"a full buffer starts over", 960, 96, 0},
        {"several elements that fit", 192, 768, 192},
        {"several elements that do not", 288, 768, 0},
    };
    // The used size is first rounded up to a whole stride: 100 becomes 192. If the write then
    // passes the end it goes to 0, as with 288 + 768 = 1056 against 960. Ending exactly at 960
    // still fits.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::StreamBuffer::place(c.used, c.bytes, stride, capacity), c.expected)
            << c.what;
    }
}

} // namespace
