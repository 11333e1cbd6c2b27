#pragma once

#include <string_view>

namespace platform {

// How many samples a pixel of the window gets, chosen when its GL context is
// made: a software renderer spends most of a frame on pixels, and its
// multisampled buffers cost as much memory again as the rest of the game, so
// it gets none unless asked; a graphics card smooths edges by default.
class GlContextChoice {
public:
    static constexpr int automatic = -1;
    static constexpr int hardware_samples = 4;

    // Mesa's software renderers, going by the GL_RENDERER string.
    static bool is_software(std::string_view renderer);
    // `asked` is --msaa's value, or automatic.
    static int samples(int asked, std::string_view renderer);
};

} // namespace platform
