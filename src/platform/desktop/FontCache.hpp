#pragma once

#include "platform/desktop/FontAtlas.hpp"

#include <filesystem>
#include <string>

namespace platform {

// The font atlas kept in the data folder between sessions, so that a start
// reads it in a millisecond instead of rasterising every glyph. A cache that
// does not match the font and this build's glyphs, or is damaged, is rebuilt;
// it is written beside itself and renamed into place, so no reader ever sees
// half of one.
class FontCache {
public:
    struct Opened {
        FontAtlas atlas;
        bool from_cache = false;
        // A freshly built atlas as cache bytes, for write(); empty when read
        // from the cache or when the font failed.
        std::string to_write;
    };

    // An empty `cache` path builds without one.
    static Opened open(const std::filesystem::path& font, const std::filesystem::path& cache);
    // False (and a log line) when the file cannot be written; nothing half
    // written is left behind.
    static bool write(const std::filesystem::path& cache, const std::string& bytes);
};

} // namespace platform
