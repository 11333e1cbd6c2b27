/*
 * Tests the glyph atlas in memory and the cache file that spares building it again. An atlas is
 * built from font bytes, stored under a key computed from those bytes, and read back only with
 * that key. FontCache::open chooses between reading and building, and after a build hands back the
 * bytes to store, which the tests pass on to FontCache::write. Trouble with a font or cache file
 * must come back as a result the caller can test, not as an end to the program.
 */
#include "platform/desktop/FontAtlas.hpp"

#include "../../engine/services/TempFolder.hpp"
#include "platform/desktop/FontCache.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using platform::FontAtlas;
using platform::FontCache;
using testing_support::TempFolder;

const std::filesystem::path font_path = LANERUSH_FONT_FILE;

// A file that cannot be opened gives an empty vector, not an exception. build() refuses empty
// input, so a missing font shows up as a failed check in built().
std::vector<unsigned char> font_bytes() {
    std::ifstream in(font_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One build for the whole file: rasterising is the slow part.
const FontAtlas& built() {
    // Built during the first call, in whichever test makes it, then shared. A failed build is
    // therefore reported in that one test only, while later ones just see an unloaded atlas.
    static const FontAtlas atlas = [] {
        FontAtlas a;
        EXPECT_TRUE(a.build(font_bytes()));
        return a;
    }();
    return atlas;
}

void expect_same(const FontAtlas& a, const FontAtlas& b) {
    EXPECT_EQ(a.pixel_size(), b.pixel_size());
    // Wrapped in EXPECT_TRUE so that a mismatch does not print the pixel data.
    EXPECT_TRUE(a.pixels() == b.pixels());
    EXPECT_EQ(a.ascent(), b.ascent());
    for (char32_t code : FontAtlas::glyph_set()) {
        const auto* x = a.glyph(code);
        const auto* y = b.glyph(code);
        // Leaves this function on a missing glyph, before the pointers are used below. The fields
        // are then compared exactly, since a stored value must come back unchanged.
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->uv_min, y->uv_min);
        EXPECT_EQ(x->uv_max, y->uv_max);
        EXPECT_EQ(x->advance, y->advance);
    }
    EXPECT_EQ(a.kerning(U'A', U'V'), b.kerning(U'A', U'V'));
}

TEST(FontAtlas, HoldsTheGameGlyphsAndDrawsOthersAsTheReplacement) {
    const auto& atlas = built();
    ASSERT_TRUE(atlas.loaded());
    for (char32_t code : {U'A', U'z', U'0', U'+', U'\u2026', U'\u25b6'}) {
        const auto* glyph = atlas.glyph(code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_GT(glyph->size.x, 0) << static_cast<unsigned>(code);
        EXPECT_LE(glyph->uv_max.y, 1.0f);
    }
    // Compares addresses: a character outside the atlas must yield the very glyph of U+FFFD, not a
    // null pointer.
    EXPECT_EQ(atlas.glyph(U'\u4e00'), atlas.glyph(U'\ufffd'));
    EXPECT_LT(atlas.kerning(U'A', U'V'), 0.0f);
    // Only the rows the glyphs fill.
    EXPECT_LT(atlas.pixel_size().y, 512);
}

TEST(FontAtlas, EveryCharacterOfTheScreenFilesIsInTheAtlas) {
    const auto& set = FontAtlas::glyph_set();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(LANERUSH_SOURCE_DIR) / "data/screens")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        ++files;
        const std::string text = TempFolder::read(entry.path());
        // The loop has no step of its own because next_code_point moves i past the bytes it has
        // read, so a character of several bytes is looked up once.
        for (std::size_t i = 0; i < text.size();) {
            const char32_t code = FontAtlas::next_code_point(text, i);
            // Codes below 32 are line breaks and other controls, which need no glyph.
            if (code >= 32 && code != U'\ufffd') {
                EXPECT_NE(std::find(set.begin(), set.end(), code), set.end())
                    << entry.path().filename() << " U+" << std::hex << static_cast<unsigned>(code);
            }
        }
    }
    // Without this the test would pass on a folder with no screen files at all.
    EXPECT_GT(files, 0);
}

TEST(FontAtlas, ReadsBackItsOwnBytesOnlyWithTheirKey) {
    const auto key = FontAtlas::cache_key(font_bytes());
    const std::string bytes = built().to_bytes(key);
    FontAtlas read;
    ASSERT_TRUE(read.from_bytes(bytes, key));
    expect_same(built(), read);
    // Writing the atlas that was read must give identical bytes, which shows that nothing the
    // format holds was lost on the way.
    EXPECT_EQ(read.to_bytes(key), bytes);
    EXPECT_FALSE(FontAtlas().from_bytes(bytes, key + 1));
}

TEST(FontAtlas, RefusesADamagedCacheAndKeepsWhatItHad) {
    const auto key = FontAtlas::cache_key(font_bytes());
    const std::string whole = built().to_bytes(key);
    // These cases have the wrong length. The added byte matters as much as the cuts: reading must
    // end exactly at the end of the data.
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"the magic alone", whole.substr(0, 8)},
        {"cut in the glyphs", whole.substr(0, 200)},
        {"cut in the pixels", whole.substr(0, whole.size() / 2)},
        {"one byte short", whole.substr(0, whole.size() - 1)},
        {"a byte more", whole + '\0'},
    };
    for (std::size_t at : {std::size_t{0}, std::size_t{9}, std::size_t{40}, std::size_t{300},
                           whole.size() / 2, whole.size() - 1}) {
        std::string flipped = whole;
        // Flips a single bit and keeps the length, so only a check of the content can notice it,
        // even deep among the pixels.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        damaged.emplace_back("a byte changed at " + std::to_string(at), flipped);
    }
    for (const auto& [what, bytes] : damaged) {
        // Starts each round from a good copy. A refused read must leave it whole, not half
        // replaced by what was parsed before the damage was found.
        FontAtlas atlas = built();
        EXPECT_FALSE(atlas.from_bytes(bytes, key)) << what;
        expect_same(built(), atlas);
    }
}

TEST(FontAtlas, KeyFollowsTheFont) {
    auto bytes = font_bytes();
    const auto key = FontAtlas::cache_key(bytes);
    // A change in the middle keeps the size and the head of the file, so a key made from those
    // alone would fail here.
    bytes[bytes.size() / 2] ^= 1;
    EXPECT_NE(FontAtlas::cache_key(bytes), key);
    EXPECT_FALSE(FontAtlas().build({}));
    EXPECT_FALSE(FontAtlas().build({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}));
}

TEST(FontCache, BuildsOnceThenReads) {
    TempFolder folder;
    const auto cache = folder / "font-atlas.cache";
    auto first = FontCache::open(font_path, cache);
    EXPECT_FALSE(first.from_cache);
    ASSERT_FALSE(first.to_write.empty());
    ASSERT_TRUE(FontCache::write(cache, first.to_write));
    auto second = FontCache::open(font_path, cache);
    EXPECT_TRUE(second.from_cache);
    EXPECT_TRUE(second.to_write.empty());
    expect_same(first.atlas, second.atlas);
    // Nothing beside it is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FontCache, AStaleOrDamagedCacheIsBuiltAgain) {
    TempFolder folder;
    const auto cache = folder / "font-atlas.cache";
    // Another font's cache: the same font with one byte more reads the same but is not the same.
    auto other_font = font_bytes();
    other_font.push_back(0);
    const auto other = folder / "other.ttf";
    TempFolder::write(other, std::string(other_font.begin(), other_font.end()));
    ASSERT_TRUE(FontCache::write(
        cache, FontCache::open(other, {}).atlas.to_bytes(FontAtlas::cache_key(other_font))));
    // Both contents are gathered before the body first overwrites the cache. The first is
    // undamaged but carries the other font's key, the second cannot be read at all; both must lead
    // to a new build with bytes to store.
    for (const std::string& content : {TempFolder::read(cache), std::string("garbage")}) {
        TempFolder::write(cache, content);
        const auto opened = FontCache::open(font_path, cache);
        EXPECT_FALSE(opened.from_cache);
        EXPECT_TRUE(opened.atlas.loaded());
        EXPECT_FALSE(opened.to_write.empty());
    }
    // A folder where the cache should be is neither read nor fatal.
    std::filesystem::remove(cache);
    std::filesystem::create_directory(cache);
    EXPECT_TRUE(FontCache::open(font_path, cache).atlas.loaded());
}

TEST(FontCache, AMissingFontOrAnUnwritableCacheIsNotFatal) {
    TempFolder folder;
    // Without a font there is neither an atlas nor anything to store, so a failed start cannot
    // leave an empty cache behind.
    const auto missing = FontCache::open(folder / "no-font.ttf", folder / "cache");
    EXPECT_FALSE(missing.atlas.loaded());
    EXPECT_TRUE(missing.to_write.empty());
    // The folder of the cache is a file: nothing can be created in it.
    TempFolder::write(folder / "file", "x");
    EXPECT_FALSE(FontCache::write(folder / "file" / "cache", "bytes"));
    // A missing parent folder is reported as a failure and not created.
    EXPECT_FALSE(FontCache::write(folder / "missing" / "cache", "bytes"));
    EXPECT_EQ(TempFolder::read(folder / "file"), "x");
}

} // namespace
