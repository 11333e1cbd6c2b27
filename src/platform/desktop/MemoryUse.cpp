/*
 * Reads memory figures from the allocator and from Linux's /proc files, all in bytes. A figure
 * whose source is not available comes back as 0, so callers cannot tell that from a true zero. The
 * driver's share is found by walking the memory map and testing each mapped path with
 * is_driver_library().
 */
#include "platform/desktop/MemoryUse.hpp"

#include <array>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LANERUSH_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANERUSH_OWN_ALLOCATOR 1
#endif
#endif
#ifdef LANERUSH_OWN_ALLOCATOR
// The sanitizer runtime's own count, declared here as its header may be missing.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform {

std::size_t MemoryUse::heap_in_use() {
#if defined(LANERUSH_OWN_ALLOCATOR)
    // The sanitizer's allocator stands in for malloc's, which then knows of nothing.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    // mallinfo2 came with glibc 2.33; its fields are size_t, where the older mallinfo's int fields
    // wrap on large heaps.
    const struct mallinfo2 info = mallinfo2();
    // Large blocks get mappings of their own outside the arenas, so they are counted separately
    // and added.
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

std::size_t MemoryUse::resident() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident_pages = 0;
    if (!(statm >> pages >> resident_pages)) {
        return 0;
    }
    // The kernel counts pages here: 25000 resident pages of 4096 bytes are 102400000 bytes.
    return resident_pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool MemoryUse::is_driver_library(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Matched as prefixes, so versioned names count too. The dot in "libGL.so" keeps out
    // neighbours such as libGLU.so.
    static constexpr std::array<std::string_view, 10> driver_names = {
        "libLLVM",   "libgallium", "libGLX_mesa",   "libEGL_mesa", "libglapi",
        "libGLX.so", "libGL.so",   "libGLdispatch", "libdrm",      "libvulkan"};
    for (auto driver : driver_names) {
        if (name.starts_with(driver)) {
            return true;
        }
    }
    return path.find("/dri/") != std::string_view::npos && name.ends_with(".so");
}

std::size_t MemoryUse::driver_library_resident() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool in_driver = false;
    std::size_t total_kib = 0;
    while (std::getline(smaps, line)) {
        // A mapping's header starts with its address range; its fields with a name and a colon.
        const auto first_space = line.find(' ');
        // A header such as "7f10-7f20 r-xp" has its dash before the first space; "Rss: 120 kB" has
        // none.
        if (first_space != std::string::npos && line.find('-') < first_space) {
            const auto path_at = line.find('/');
            // Each header sets this afresh, so an unnamed mapping after a driver library is not
            // counted with it.
            in_driver = path_at != std::string::npos &&
                        is_driver_library(std::string_view(line).substr(path_at));
        } else if (in_driver && line.starts_with("Rss:")) {
            // stoul skips the leading blanks and stops at the unit.
            total_kib += std::stoul(line.substr(4));
        }
    }
    return total_kib * 1024;
}

} // namespace platform
