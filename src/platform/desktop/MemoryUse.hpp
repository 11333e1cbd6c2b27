#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// What the process holds in memory, told apart from what the graphics driver
// holds: the driver's libraries are a large share of a desktop game's
// resident memory and none of it is the game's doing.
class MemoryUse {
public:
    // Bytes handed out by malloc and not yet freed, over all threads' arenas.
    static std::size_t heap_in_use();
    // Resident set of the whole process.
    static std::size_t resident();
    // Resident bytes of the graphics driver's own libraries (Mesa, LLVM, the
    // GL dispatch), from the process's memory map.
    static std::size_t driver_library_resident();
    // Whether a mapped file is one of the graphics driver's libraries.
    static bool is_driver_library(std::string_view path);
};

} // namespace platform
