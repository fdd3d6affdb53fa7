/*
 * Checks the indexed images RandomDots makes from a colour count, a size and a seed. The dots must
 * be repeatable from the seed, since one test fixes their exact values, while the others check the
 * palette, the spread of colours and the accepted counts.
 */
#include "stereo/random_dots.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace molvex::stereo {
namespace {

TEST(RandomDots, TwoColoursAreBlackAndWhite) {
    const image::IndexedImage dots = RandomDots(2, 64, 32, 1);
    EXPECT_EQ(dots.palette.count, 2);
    EXPECT_EQ(dots.palette.colours[0], (image::Rgb8{0, 0, 0}));
    EXPECT_EQ(dots.palette.colours[1], (image::Rgb8{255, 255, 255}));
}

TEST(RandomDots, SameSeedSameDotsOtherSeedOtherDots) {
    EXPECT_EQ(RandomDots(5, 97, 13, 42), RandomDots(5, 97, 13, 42));
    // Only the indices are compared, so a difference in palette alone cannot satisfy this.
    EXPECT_NE(RandomDots(5, 97, 13, 42).indices, RandomDots(5, 97, 13, 43).indices);
}

// SplitMix64's published first outputs from seed 0 are 0xE220A8397B1DCDAF,
// 0x6E789E6AA1B965F4 and 0x06C45D188009454F; with 256 colours a dot is the top byte.
TEST(RandomDots, DrawsFollowSplitMix64) {
    // The dots must take the first draws after seeding, one each; an earlier draw would shift all
    // three.
    const image::IndexedImage dots = RandomDots(256, 3, 1, 0);
    EXPECT_EQ(dots.indices.Pixels(), (image::GreyImage::PixelVector{0xE2, 0x6E, 0x06}));
}

// Every colour is used about equally often, and no two are the same.
TEST(RandomDots, ColoursAreDistinctAndEvenlyUsed) {
    for (int colours : {2, 3, 16, 256}) {
        const image::IndexedImage dots = RandomDots(colours, 512, 256, 7);
        std::vector<int> uses(static_cast<size_t>(colours));
        for (uint8_t dot : dots.indices.Pixels()) {
            // Stops before an index outside the palette could write past the end of uses.
            ASSERT_LT(dot, colours);
            ++uses[dot];
        }
        const double mean = 512.0 * 256 / colours;
        // With 256 colours the mean is 512 uses, so 435.2 to 588.8 passes; the fixed seed makes
        // the result the same on every run.
        for (int use : uses) EXPECT_NEAR(use, mean, 0.15 * mean) << colours << " colours";
        std::set<std::tuple<int, int, int>> seen;
        for (int k = 0; k < colours; ++k) {
            const image::Rgb8 c = dots.palette.colours[static_cast<size_t>(k)];
            seen.insert({c.r, c.g, c.b});
        }
        EXPECT_EQ(static_cast<int>(seen.size()), colours);
    }
}

TEST(RandomDots, RefusesColourCountsOutside2To256) {
    EXPECT_THROW(RandomDots(1, 8, 8, 0), std::invalid_argument);
    EXPECT_THROW(RandomDots(257, 8, 8, 0), std::invalid_argument);
}

}  // namespace
}  // namespace molvex::stereo
