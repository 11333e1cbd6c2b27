/*
 * Gets a font atlas from a cache file when that matches the font, and otherwise builds it from the
 * font. The font is read in either case, because the key that a cache must carry is computed from
 * its bytes. open writes nothing itself: it leaves the new cache's bytes in to_write, to be passed
 * to write later.
 */
#include "platform/desktop/FontCache.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/FileSystem.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Far above any atlas of the glyph set: a bigger file is not ours.
constexpr std::size_t max_cache_bytes = 16u << 20;
constexpr std::size_t max_font_bytes = 64u << 20;

// The result's kind is not looked at; open takes empty bytes as no font, skipping the cache, and
// build refuses them.
std::vector<unsigned char> read_font(const std::filesystem::path& font) {
    auto read = engine::FileSystem::system().read_file(font, max_font_bytes);
    return {read.bytes.begin(), read.bytes.end()};
}

} // namespace

FontCache::Opened FontCache::open(const std::filesystem::path& font,
                                  const std::filesystem::path& cache) {
    Opened opened;
    const auto font_bytes = read_font(font);
    const std::uint64_t key = FontAtlas::cache_key(font_bytes);
    if (!cache.empty() && !font_bytes.empty()) {
        const auto read = engine::FileSystem::system().read_file(cache, max_cache_bytes);
        if (read.kind == engine::FileSystem::ReadResult::Kind::Read) {
            opened.from_cache = opened.atlas.from_bytes(read.bytes, key);
            if (!opened.from_cache) {
                engine::log_info("font cache {} is stale or damaged; building it again",
                                 cache.string());
            }
        }
    }
    if (opened.from_cache) {
        return opened;
    }
    // A refused cache left the atlas untouched, so building starts from a fresh one.
    if (!opened.atlas.build(font_bytes)) {
        engine::log_error("font {} cannot be read; text will not be drawn", font.string());
        return opened;
    }
    if (!cache.empty()) {
        opened.to_write = opened.atlas.to_bytes(key);
    }
    return opened;
}

bool FontCache::write(const std::filesystem::path& cache, const std::string& bytes) {
    auto& files = engine::FileSystem::system();
    // The temporary file sits beside the cache so that rename replaces it in one step, and the
    // process id keeps two running copies apart.
    const std::filesystem::path temporary =
        cache.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int fd =
        files.open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::log_warning("font cache not written: cannot create {}: {}", temporary.string(),
                            engine::error_text(errno));
        return false;
    }
    // Syncing before the rename keeps a crash from leaving the cache's name on unwritten data.
    bool ok = files.write_all(fd, bytes) && files.fsync(fd) == 0;
    // errno is saved at once, as close and unlink may overwrite it; the first failure is the one
    // reported.
    int error = ok ? 0 : errno;
    if (files.close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && files.rename(temporary, cache) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        files.unlink(temporary);
        engine::log_warning("font cache not written to {}: {}", cache.string(),
                            engine::error_text(error));
    }
    return ok;
}

} // namespace platform
