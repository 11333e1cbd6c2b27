/*
 * Computes repeatable noise images from an integer hash, with no stored state: the same arguments
 * give the same bytes. fractal adds up layers that blend hashed values at the corners of a grid,
 * while stars uses the hash directly, once per texel. Sizes, cells and octaves below 1 are raised
 * to 1, so an image has at least one texel.
 */
#include "platform/desktop/BakedNoise.hpp"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

float lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float smooth(float t) {
    // Keeps 0 and 1 in place and flattens the slope at both, so neighbouring cells meet without a
    // crease; 0.25 becomes 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

// One layer of noise at (u, v) in cells, wrapping every `cells` cells.
float layer(float u, float v, int cells, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const float fx = smooth(u - static_cast<float>(x0)), fy = smooth(v - static_cast<float>(y0));
    auto at = [&](int x, int y) {
        // The second modulo brings a negative remainder back into range: with 4 cells, -1 becomes
        // 3, and 4 becomes 0, which joins the far edge to the near one.
        return lattice((x % cells + cells) % cells, (y % cells + cells) % cells, seed);
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

} // namespace

std::vector<std::uint8_t> BakedNoise::fractal(int size, int cells, int octaves,
                                              std::uint32_t seed) {
    size = std::max(size, 1);
    cells = std::max(cells, 1);
    octaves = std::max(octaves, 1);
    std::vector<float> sum(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0f);
    float weight = 0.5f, total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        const int layer_cells = cells << octave;
        // With 256 texels and 4 cells a texel is 1/64 of a cell. Texel 255 lies at about 3.98 and
        // the one after it would be at 4, which wraps to 0.
        const float per_texel = static_cast<float>(layer_cells) / static_cast<float>(size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                sum[static_cast<std::size_t>(y * size + x)] +=
                    weight * layer(static_cast<float>(x) * per_texel,
                                   static_cast<float>(y) * per_texel, layer_cells,
                                   seed + static_cast<std::uint32_t>(octave));
            }
        }
        // Three octaves weigh 0.5, 0.25 and 0.125, so total ends at 0.875 and the sums are divided
        // by that.
        total += weight;
        weight *= 0.5f;
    }
    std::vector<std::uint8_t> image(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) {
        image[i] =
            static_cast<std::uint8_t>(std::lround(std::clamp(sum[i] / total, 0.0f, 1.0f) * 255.0f));
    }
    return image;
}

std::vector<std::uint8_t> BakedNoise::stars(int size, float chance, std::uint32_t seed) {
    size = std::max(size, 1);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                    0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The brightness below needs a seed of its own. This value is already known to be
            // under chance, so with a chance of 0.01 reusing it would leave every star between 0.2
            // and 0.208.
            if (lattice(x, y, seed) < chance) {
                // As bright as a twinkle between 0.2 and 1 would leave it.
                const float brightness = 0.2f + 0.8f * lattice(x, y, seed + 1);
                image[static_cast<std::size_t>(y * size + x)] =
                    static_cast<std::uint8_t>(std::lround(brightness * 255.0f));
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> BakedNoise::interleave(const std::vector<std::uint8_t>& first,
                                                 const std::vector<std::uint8_t>& second) {
    // The shorter image sets the length and the rest of the longer one is dropped; {1, 2} and {9,
    // 8} give {1, 9, 2, 8}.
    const std::size_t count = std::min(first.size(), second.size());
    std::vector<std::uint8_t> both(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        both[2 * i] = first[i];
        both[2 * i + 1] = second[i];
    }
    return both;
}

} // namespace platform
