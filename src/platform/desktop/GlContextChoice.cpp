/*
 * Matches the renderer's name against fragments of known software rasterisers and picks the sample
 * count from the result. An explicit request, zero included, is returned before the name is looked
 * at.
 */
#include "platform/desktop/GlContextChoice.hpp"

namespace platform {

bool GlContextChoice::is_software(std::string_view renderer) {
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (renderer.find(software) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

int GlContextChoice::samples(int asked, std::string_view renderer) {
    if (asked != automatic) {
        return asked;
    }
    return is_software(renderer) ? 0 : hardware_samples;
}

} // namespace platform
