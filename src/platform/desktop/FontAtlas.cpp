/*
 * Turns a TrueType font into a packed signed-distance atlas with metrics and kerning, and looks
 * glyphs up in it. The atlas comes either from build, which renders and packs the glyphs, or from
 * from_bytes, which reads back what to_bytes wrote; both end in place, which derives the lookup
 * table from the pixel boxes. Neither touches GL, so they can run off the render thread; upload
 * then makes the texture from the finished pixels. Metrics stay in pixels at atlas_em, and measure
 * scales them to the wanted size.
 */
#include "platform/desktop/FontAtlas.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stb_truetype.h>
#include <thread>

namespace platform {
namespace {

constexpr int padding = 6;
constexpr unsigned char on_edge = 178; // FontAtlas::edge * 255
// Distance units per pixel: the field falls from 178 on the outline to 0 exactly 6 pixels outside
// it, using the whole padding. Inwards it reaches 255 after about 2.6 pixels.
constexpr float distance_scale = static_cast<float>(on_edge) / padding;
constexpr char cache_magic[8] = {'L', 'R', 'F', 'O', 'N', 'T', 'A', '1'};
// This bound and the next two cap what from_bytes accepts, so that counts in a cache cannot ask
// for huge allocations; max_side also caps the height build makes.
constexpr int max_side = 4096;
constexpr std::uint32_t max_glyphs = 4096;
constexpr std::uint32_t max_kerning_pairs = 1u << 20;

// The left glyph takes the high 32 bits, so order matters: the pair A, V gives 0x4100000056, while
// V, A gives another key.
std::uint64_t pair_key(char32_t a, char32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

// 64-bit FNV-1a, used both for the cache key and for the checksum. It finds accidental damage but
// is no cryptographic hash.
class Hash {
public:
    void add(const void* bytes, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i) {
            value_ = (value_ ^ p[i]) * 0x100000001b3ull;
        }
    }
    // Hashes the value's bytes as they lie in memory, so T must be free of padding and pointers,
    // and the result depends on the machine's byte order.
    template <class T> void add(const T& value) { add(&value, sizeof value); }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// Appends values as raw bytes in the machine's own order, without alignment gaps; Reader must take
// them back with the same types in the same order.
class Writer {
public:
    template <class T> void put(const T& value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put_bytes(const std::vector<unsigned char>& bytes) {
        out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::string finish() { return FontAtlas::seal(std::move(out_)); }

private:
    std::string out_;
};

// Reads a borrowed buffer, which must outlive it. at_ stays at or below the buffer's size, so the
// subtraction in each length check cannot wrap, and a refused read moves nothing.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T> bool get(T& value) {
        if (bytes_.size() - at_ < sizeof value) {
            return false;
        }
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool get_bytes(std::vector<unsigned char>& out, std::size_t size) {
        if (bytes_.size() - at_ < size) {
            return false;
        }
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

struct Rendered {
    std::vector<unsigned char> sdf;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    float advance = 0;
};

// Returns one glyph's distance bitmap and its advance scaled to atlas pixels. stb gives no bitmap
// for a glyph without an outline, such as the space; that one keeps its advance with an empty box.
Rendered render_glyph(const stbtt_fontinfo& font, float scale, char32_t code) {
    Rendered out;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&font, scale, static_cast<int>(code), padding, on_edge,
                              distance_scale, &out.w, &out.h, &out.xoff, &out.yoff);
    if (sdf) {
        out.sdf.assign(sdf, sdf + static_cast<std::ptrdiff_t>(out.w) * out.h);
        stbtt_FreeSDF(sdf, nullptr);
    } else {
        out.w = out.h = 0;
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, static_cast<int>(code), &advance, &bearing);
    out.advance = static_cast<float>(advance) * scale;
    return out;
}

bool finite(float value) {
    return std::isfinite(value);
}

} // namespace

// Holds 95 ASCII codes and 10 symbols, 105 in all. Their order decides the packing and enters the
// cache key, and U+FFFD has to be among them because glyph falls back to it.
const std::vector<char32_t>& FontAtlas::glyph_set() {
    static const std::vector<char32_t> codes = [] {
        std::vector<char32_t> all;
        for (char32_t c = 32; c < 127; ++c) {
            all.push_back(c);
        }
        for (char32_t c : {U'\u2022', U'\u2013', U'\u2014', U'\u2026', U'\u20ac', U'\u2190',
                           U'\u2192', U'\u25b6', U'\u2605', U'\ufffd'}) {
            all.push_back(c);
        }
        return all;
    }();
    return codes;
}

bool FontAtlas::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened yields no bytes here, which build refuses as too short, so both
    // failures share one message.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (!build(bytes)) {
        engine::log_error("font {} cannot be read; text will not be drawn", file.string());
        return false;
    }
    return true;
}

bool FontAtlas::build(const std::vector<unsigned char>& font_file) {
    // stb reads a font's tables unchecked: only the header's tag is checked here,
    // so the font must be the game's own file, not one from outside.
    constexpr std::size_t smallest_font = 64;
    if (font_file.size() < smallest_font) {
        return false;
    }
    const int offset = stbtt_GetFontOffsetForIndex(font_file.data(), 0);
    stbtt_fontinfo font;
    if (offset < 0 || !stbtt_InitFont(&font, font_file.data(), offset)) {
        return false;
    }
    // Maps the font's units to 48 pixels per em: with 1000 units per em the scale is 0.048, and an
    // advance of 500 units becomes 24 pixels.
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, atlas_em);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(descent) * scale;
    line_gap_ = static_cast<float>(gap) * scale;

    // Glyphs and kerning rows share out over a few threads; each reads the font only.
    const auto& codes = glyph_set();
    std::vector<Rendered> rendered(codes.size());
    // hardware_concurrency may return 0 when the count is unknown; the clamp then leaves one
    // worker, which is the calling thread.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::vector<std::pair<std::uint64_t, float>>> kerns(workers);
    auto work = [&](unsigned part) {
        // Workers take interleaved glyphs: of four, part 1 takes 1, 5, 9 and so on. Each writes
        // only its own rendered entries and its own kerns list, so no lock is needed.
        for (std::size_t i = part; i < codes.size(); i += workers) {
            rendered[i] = render_glyph(font, scale, codes[i]);
            for (char32_t right : codes) {
                const int kern = stbtt_GetCodepointKernAdvance(&font, static_cast<int>(codes[i]),
                                                               static_cast<int>(right));
                if (kern != 0) {
                    kerns[part].emplace_back(pair_key(codes[i], right),
                                             static_cast<float>(kern) * scale);
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned part = 1; part < workers; ++part) {
        threads.emplace_back(work, part);
    }
    work(0);
    for (auto& thread : threads) {
        thread.join();
    }

    std::vector<Placed> placed;
    // Fills rows from left to right, starting one pixel in and leaving a one-pixel gap so that
    // linear filtering does not pick up a neighbour. At x = 1000 a glyph 30 wide would need 1031
    // of 1024 columns, so it opens a new row below the tallest glyph of the last one.
    int x = 1, y = 1, row = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Rendered& r = rendered[i];
        if (x + r.w + 1 > width_) {
            x = 1;
            y += row + 1;
            row = 0;
        }
        placed.push_back(Placed{codes[i], x, y, r.w, r.h, r.xoff, r.yoff, r.advance});
        x += r.w + 1;
        row = std::max(row, r.h);
    }
    // Rounds the used height up to a multiple of 4 (251 becomes 252) and caps it. Glyphs that end
    // below the cap lose their bitmap in the loop that follows but keep their advance, so text
    // keeps its spacing.
    height_ = std::min((y + row + 1 + 3) / 4 * 4, max_side);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        if (p.y + p.h > height_) {
            placed[i].w = placed[i].h = 0; // a font of giant glyphs: drawn as nothing
            continue;
        }
        for (int j = 0; j < p.h; ++j) {
            std::copy_n(rendered[i].sdf.begin() + static_cast<std::ptrdiff_t>(j) * p.w, p.w,
                        pixels_.begin() + static_cast<std::ptrdiff_t>(p.y + j) * width_ + p.x);
        }
    }
    place(placed);
    kerning_.clear();
    for (const auto& part : kerns) {
        kerning_.insert(part.begin(), part.end());
    }
    return true;
}

// Needs width_ and height_ set first, since texture coordinates are fractions of them. An empty
// box keeps just its advance. The boxes are kept in placed_ because to_bytes stores whole pixels,
// not the derived fractions. Clearing glyphs_ ends every pointer that glyph handed out before.
void FontAtlas::place(const std::vector<Placed>& placed) {
    placed_ = placed;
    glyphs_.clear();
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    for (const Placed& p : placed) {
        Glyph glyph;
        glyph.advance = p.advance;
        if (p.w > 0 && p.h > 0) {
            glyph.uv_min = {static_cast<float>(p.x) / w, static_cast<float>(p.y) / h};
            glyph.uv_max = {static_cast<float>(p.x + p.w) / w, static_cast<float>(p.y + p.h) / h};
            glyph.offset = {static_cast<float>(p.xoff), static_cast<float>(p.yoff)};
            glyph.size = {static_cast<float>(p.w), static_cast<float>(p.h)};
        }
        glyphs_[p.code] = glyph;
    }
}

// A change to any value hashed here makes old caches stale. The packing and the byte layout are
// not hashed, so a change to those needs a new cache_magic as well.
std::uint64_t FontAtlas::cache_key(const std::vector<unsigned char>& font_file) {
    Hash key;
    key.add(cache_magic);
    key.add(atlas_em);
    key.add(padding);
    key.add(on_edge);
    for (char32_t code : glyph_set()) {
        key.add(code);
    }
    key.add(font_file.data(), font_file.size());
    return key.value();
}

std::string FontAtlas::seal(std::string body) {
    Hash sum;
    sum.add(body.data(), body.size());
    const std::uint64_t value = sum.value();
    body.append(reinterpret_cast<const char*>(&value), sizeof value);
    return body;
}

// The field order is the format and must match from_bytes: header, 32 bytes per glyph, 12 bytes
// per kerning pair, pixels, checksum. Integers go out in fixed widths.
std::string FontAtlas::to_bytes(std::uint64_t key) const {
    Writer out;
    out.put(cache_magic);
    out.put(key);
    out.put(static_cast<std::uint32_t>(width_));
    out.put(static_cast<std::uint32_t>(height_));
    out.put(ascent_);
    out.put(descent_);
    out.put(line_gap_);
    out.put(static_cast<std::uint32_t>(placed_.size()));
    for (const Placed& p : placed_) {
        out.put(static_cast<std::uint32_t>(p.code));
        for (int v : {p.x, p.y, p.w, p.h, p.xoff, p.yoff}) {
            out.put(static_cast<std::int32_t>(v));
        }
        out.put(p.advance);
    }
    // Sorted, so that one atlas always gives the same bytes.
    std::vector<std::pair<std::uint64_t, float>> kerns(kerning_.begin(), kerning_.end());
    std::sort(kerns.begin(), kerns.end());
    out.put(static_cast<std::uint32_t>(kerns.size()));
    for (const auto& [pair, value] : kerns) {
        out.put(pair);
        out.put(value);
    }
    out.put_bytes(pixels_);
    return out.finish();
}

bool FontAtlas::from_bytes(std::string_view bytes, std::uint64_t key) {
    constexpr std::size_t sum_size = sizeof(std::uint64_t);
    // Ensures that the checksum can be split off without the size wrapping below zero.
    if (bytes.size() < sizeof cache_magic + sum_size) {
        return false;
    }
    Hash sum;
    sum.add(bytes.data(), bytes.size() - sum_size);
    std::uint64_t stored_sum = 0;
    std::memcpy(&stored_sum, bytes.data() + bytes.size() - sum_size, sum_size);
    if (sum.value() != stored_sum) {
        return false;
    }
    Reader in(bytes.substr(0, bytes.size() - sum_size));
    char magic[sizeof cache_magic] = {};
    std::uint64_t stamped = 0;
    std::uint32_t width = 0, height = 0, glyph_count = 0, kern_count = 0;
    float ascent = 0, descent = 0, gap = 0;
    // Short-circuiting keeps each value from being tested before it was read, and glyph_count is
    // bounded before it sizes a vector.
    if (!in.get(magic) || std::memcmp(magic, cache_magic, sizeof magic) != 0 || !in.get(stamped) ||
        stamped != key || !in.get(width) || !in.get(height) || width == 0 || height == 0 ||
        width > max_side || height > max_side || !in.get(ascent) || !in.get(descent) ||
        !in.get(gap) || !finite(ascent) || !finite(descent) || !finite(gap) ||
        !in.get(glyph_count) || glyph_count == 0 || glyph_count > max_glyphs) {
        return false;
    }
    std::vector<Placed> placed(glyph_count);
    for (Placed& p : placed) {
        std::uint32_t code = 0;
        std::int32_t v[6] = {};
        if (!in.get(code) || !in.get(v) || !in.get(p.advance) || !finite(p.advance)) {
            return false;
        }
        p = Placed{code, v[0], v[1], v[2], v[3], v[4], v[5], p.advance};
        const auto w = static_cast<int>(width), h = static_cast<int>(height);
        // Compares by subtraction because p.x + p.w could overflow with damaged numbers. In a
        // width of 1024, x = 1000 with w = 30 fails, as 1000 is above 994.
        if (p.x < 0 || p.y < 0 || p.w < 0 || p.h < 0 || p.x > w - p.w || p.y > h - p.h) {
            return false;
        }
    }
    if (!in.get(kern_count) || kern_count > max_kerning_pairs) {
        return false;
    }
    std::unordered_map<std::uint64_t, float> kerning;
    for (std::uint32_t i = 0; i < kern_count; ++i) {
        std::uint64_t pair = 0;
        float value = 0;
        if (!in.get(pair) || !in.get(value) || !finite(value)) {
            return false;
        }
        kerning[pair] = value;
    }
    std::vector<unsigned char> pixels;
    const std::size_t pixel_count = static_cast<std::size_t>(width) * height;
    // The pixels must fill the rest exactly, so surplus bytes are refused as well as missing ones.
    if (in.left() != pixel_count || !in.get_bytes(pixels, pixel_count)) {
        return false;
    }
    // Members change only from here on, after the last check, which is what leaves the atlas as it
    // was on a refusal.
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    ascent_ = ascent;
    descent_ = descent;
    line_gap_ = gap;
    pixels_ = std::move(pixels);
    kerning_ = std::move(kerning);
    place(placed);
    return true;
}

void FontAtlas::upload() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are packed without padding, and a cached atlas may have a width that is not a multiple
    // of 4, which GL's default alignment would read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels_.data());
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete. Linear filtering also blends distances smoothly between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Needs the GL context still current. Zeroing the name makes a second call do nothing.
void FontAtlas::release() {
    if (texture_) {
        glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
}

// Returns null when U+FFFD is missing too, as in an atlas not yet filled. The pointer lasts until
// the next build or from_bytes that succeeds.
const FontAtlas::Glyph* FontAtlas::glyph(char32_t code) const {
    auto found = glyphs_.find(code);
    if (found == glyphs_.end()) {
        found = glyphs_.find(U'\ufffd');
    }
    return found == glyphs_.end() ? nullptr : &found->second;
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    auto found = kerning_.find(pair_key(left, right));
    return found == kerning_.end() ? 0.0f : found->second;
}

// At em 24 the factor is 0.5, so a 24-pixel advance counts as 12. Kerning is looked up by the
// codes in the text, even where the replacement glyph is drawn.
float FontAtlas::measure(std::string_view utf8, float em) const {
    const float k = em / atlas_em;
    float width = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t code = next_code_point(utf8, i);
        if (const Glyph* g = glyph(code)) {
            width += (g->advance + kerning(previous, code)) * k;
        }
        previous = code;
    }
    return width;
}

// index must be below the text's size, and it moves on by at least one byte, so loops over it end.
char32_t FontAtlas::next_code_point(std::string_view text, std::size_t& index) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    int extra = lead < 0x80         ? 0
                : (lead >> 5) == 6  ? 1
                : (lead >> 4) == 14 ? 2
                : (lead >> 3) == 30 ? 3
                                    : -1;
    // A stray continuation byte, an invalid lead or a sequence cut off by the end uses up one
    // byte; the bytes after it are then read afresh.
    if (extra < 0 ||
        index + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++index;
        return U'\ufffd';
    }
    // The mask keeps the lead's payload bits: 5, 4 or 3 for one, two or three further bytes. E2 82
    // AC gives 2, then 0x82, then 0x20AC, the euro sign.
    char32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(index + static_cast<std::size_t>(i));
        if ((next & 0xc0) != 0x80) {
            // Stops at the offending byte without consuming it, since it may begin a valid
            // character.
            index += static_cast<std::size_t>(i);
            return U'\ufffd';
        }
        code = (code << 6) | (next & 0x3f);
    }
    index += static_cast<std::size_t>(extra) + 1;
    return code;
}

} // namespace platform
