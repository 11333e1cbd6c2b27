/*
 * Judges generated noise images by measuring them and comparing them with each other, as no
 * reference picture is stored. Fractal images are checked for a seam at the wrap and for the
 * spread of their values, star images for the share and brightness of their lit texels. Both
 * generators must repeat themselves exactly for equal arguments and change when the seed alone
 * changes.
 */
#include "platform/desktop/BakedNoise.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::BakedNoise;

// Rows follow one another, one byte a texel: in an image 128 wide, (5, 2) is byte 2 * 128 + 5 =
// 261. There is no bounds check, so x and y must lie in 0 to size - 1.
int at(const std::vector<std::uint8_t>& image, int size, int x, int y) {
    return image[static_cast<std::size_t>(y * size + x)];
}

// The step across the wrap is no larger than the steepest step inside.
void expect_seamless(const std::vector<std::uint8_t>& image, int size) {
    int inside = 0, across = 0;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j + 1 < size; ++j) {
            inside = std::max({inside, std::abs(at(image, size, j, i) - at(image, size, j + 1, i)),
                               std::abs(at(image, size, i, j) - at(image, size, i, j + 1))});
        }
        // Compares the last column with the first and the last row with the first; both directions
        // share one maximum.
        across = std::max({across, std::abs(at(image, size, size - 1, i) - at(image, size, 0, i)),
                           std::abs(at(image, size, i, size - 1) - at(image, size, i, 0))});
    }
    EXPECT_LE(across, inside);
}

TEST(BakedNoise, FractalNoiseTilesWithoutASeamAndSpreadsOverTheRange) {
    struct Case {
        int cells;
        int octaves;
    };
    for (const Case c : {Case{64, 1}, Case{8, 1}, Case{4, 4}}) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells, " << c.octaves << " octaves");
        const auto image = BakedNoise::fractal(128, c.cells, c.octaves, 7);
        ASSERT_EQ(image.size(), 128u * 128u);
        expect_seamless(image, 128);
        const auto [low, high] = std::minmax_element(image.begin(), image.end());
        // Clouds start above 0.55 of the full value: the top must be reached.
        EXPECT_GT(*high, 170);
        EXPECT_LT(*low, 85);
    }
}

TEST(BakedNoise, TheSameSeedMakesTheSameImageAndAnotherSeedAnother) {
    EXPECT_EQ(BakedNoise::fractal(64, 8, 2, 3), BakedNoise::fractal(64, 8, 2, 3));
    EXPECT_NE(BakedNoise::fractal(64, 8, 2, 3), BakedNoise::fractal(64, 8, 2, 4));
    EXPECT_EQ(BakedNoise::stars(64, 0.01f, 3), BakedNoise::stars(64, 0.01f, 3));
    EXPECT_NE(BakedNoise::stars(64, 0.01f, 3), BakedNoise::stars(64, 0.01f, 4));
}

TEST(BakedNoise, StarsAreFewAndNoneIsTooFaintToSee) {
    const int size = 256;
    const auto sky = BakedNoise::stars(size, 0.0035f, 41);
    const auto lit = std::count_if(sky.begin(), sky.end(), [](std::uint8_t v) { return v > 0; });
    // Of 65536 texels about 229 should be lit. Half and double that share accept counts from 115
    // to 458.
    const double share = static_cast<double>(lit) / (size * size);
    EXPECT_GT(share, 0.0035 / 2);
    EXPECT_LT(share, 0.0035 * 2);
    for (std::uint8_t v : sky) {
        EXPECT_TRUE(v == 0 || v >= 50) << int(v);
    }
}

TEST(BakedNoise, SizesBelowOneMakeOneTexel) {
    EXPECT_EQ(BakedNoise::fractal(0, 0, 0, 1).size(), 1u);
    EXPECT_EQ(BakedNoise::fractal(-4, 8, 2, 1).size(), 1u);
    EXPECT_EQ(BakedNoise::stars(0, 0.5f, 1).size(), 1u);
}

TEST(BakedNoise, InterleavingPairsTheTexelsInOrder) {
    const std::vector<std::uint8_t> red{1, 2, 3}, green{4, 5, 6};
    EXPECT_EQ(BakedNoise::interleave(red, green), (std::vector<std::uint8_t>{1, 4, 2, 5, 3, 6}));
    // The shorter input sets the length: the 2 and 3 of red find no partner and are dropped.
    EXPECT_EQ(BakedNoise::interleave(red, {9}), (std::vector<std::uint8_t>{1, 9}));
}

} // namespace
