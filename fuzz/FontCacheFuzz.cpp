#include "fuzz/FuzzTargets.hpp"
#include "platform/desktop/FontAtlas.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {
namespace {

using platform::FontAtlas;

// The key a file says it was stamped with, so that only its checksum stands
// between the fuzzer's bytes and the tables.
std::uint64_t stamped_key(std::string_view bytes) {
    std::uint64_t key = 0;
    if (bytes.size() >= 16) {
        std::memcpy(&key, bytes.data() + 8, sizeof key);
    }
    return key;
}

Fault glyphs_out_of_the_atlas(const FontAtlas& atlas) {
    for (char32_t code : FontAtlas::glyph_set()) {
        if (const auto* glyph = atlas.glyph(code)) {
            if (glyph->uv_min.x < 0 || glyph->uv_min.y < 0 || glyph->uv_max.x > 1 ||
                glyph->uv_max.y > 1) {
                return std::string("a glyph reaches outside the atlas");
            }
        }
    }
    return std::nullopt;
}

} // namespace

Fault font_cache(std::string_view bytes) {
    // As found in the data folder: damaged bytes are refused.
    FontAtlas as_found;
    if (as_found.from_bytes(bytes, stamped_key(bytes))) {
        if (auto fault = glyphs_out_of_the_atlas(as_found)) {
            return fault;
        }
    }
    // Sealed, so that the tables themselves are read.
    const std::string sealed = FontAtlas::seal(std::string(bytes));
    const std::uint64_t key = stamped_key(sealed);
    FontAtlas atlas;
    if (!atlas.from_bytes(sealed, key)) {
        return std::nullopt;
    }
    if (auto fault = glyphs_out_of_the_atlas(atlas)) {
        return fault;
    }
    const std::string written = atlas.to_bytes(key);
    FontAtlas again;
    if (!again.from_bytes(written, key)) {
        return std::string("an atlas it read refuses its own bytes");
    }
    if (again.to_bytes(key) != written) {
        return std::string("an atlas it read writes bytes that read back different");
    }
    return std::nullopt;
}

} // namespace fuzz
