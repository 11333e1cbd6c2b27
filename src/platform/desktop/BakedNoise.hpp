#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Square greyscale images made once at start-up, so that shaders read grain,
// clouds and stars from a texture instead of hashing noise at every pixel.
// Each wraps at its edges, so it tiles without a seam.
class BakedNoise {
public:
    // Smooth value noise, `cells` cells across `size` texels, with `octaves`
    // layers each twice as fine and half as strong, divided by the layers'
    // total weight: 255 would be every layer at its top.
    static std::vector<std::uint8_t> fractal(int size, int cells, int octaves, std::uint32_t seed);
    // Dark but for a few texels, each lit with this chance at a brightness of
    // its own.
    static std::vector<std::uint8_t> stars(int size, float chance, std::uint32_t seed);
    // Two images of one size side by side in each texel, as a two-channel
    // texture wants them.
    static std::vector<std::uint8_t> interleave(const std::vector<std::uint8_t>& first,
                                                const std::vector<std::uint8_t>& second);
};

} // namespace platform
