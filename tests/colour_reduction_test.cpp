// Colour reduction a stripe of rows at a time: the palette must come from every
// stripe, not the first, and a row's indices must not depend on the order rows are
// asked for in.

#include "image/colour_reduction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace molvex::image {
namespace {

// Mapped in stripes of a million pixels, so that the picture takes two.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 2048;
constexpr int64_t kStripe = int64_t{1} << 20;

uint32_t Next(uint32_t& noise) {
    noise = noise * 1664525u + 1013904223u;
    return noise >> 24;
}

// The top half in reds, the bottom half in blues, each channel spread by up to 15
// around its centre: 4,096 colours in each half.
RgbImage RedsOverBlues() {
    RgbImage picture(kWidth, kHeight);
    uint32_t noise = 11;
    for (int32_t y = 0; y < kHeight; ++y) {
        const bool red = y < kHeight / 2;
        for (int32_t x = 0; x < kWidth; ++x) {
            const auto spread = [&noise] { return static_cast<uint8_t>(Next(noise) % 16); };
            const uint8_t high = static_cast<uint8_t>(200 + spread());
            const uint8_t low = static_cast<uint8_t>(30 + spread());
            const uint8_t mid = static_cast<uint8_t>(30 + spread());
            picture.At(x, y) = red ? Rgb8{high, low, mid} : Rgb8{low, mid, high};
        }
    }
    return picture;
}

int Farthest(Rgb8 a, Rgb8 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(ColourReduction, ThePaletteServesEveryStripeAndEachPixelTakesANearColour) {
    const RgbImage picture = RedsOverBlues();
    ColourReduction reduction(picture.View(), "reds and blues", kStripe);
    const Palette& palette = reduction.Colours();
    ASSERT_GT(palette.count, 1);
    ASSERT_LE(palette.count, 256);
    std::vector<uint8_t> row(kWidth);
    int worst = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        reduction.MapRow(y, row.data());
        for (int32_t x = 0; x < kWidth; ++x) {
            ASSERT_LT(row[x], palette.count);
            worst = std::max(worst, Farthest(picture.At(x, y), palette.colours[row[x]]));
        }
    }
    // A palette from the reds alone would leave the blues some 170 away.
    EXPECT_LE(worst, 16);
}

TEST(ColourReduction, RowsAskedForBottomUpGetTheIndicesOfTheWholePicture) {
    const RgbImage picture = RedsOverBlues();
    const IndexedImage whole = ReduceColours(picture.View(), "whole");
    ColourReduction reduction(picture.View(), "rows", kStripe);
    std::vector<uint8_t> row(kWidth);
    for (int32_t y = kHeight - 1; y >= 0; --y) {
        reduction.MapRow(y, row.data());
        ASSERT_EQ(std::vector<uint8_t>(whole.indices.Row(y), whole.indices.Row(y) + kWidth), row)
            << "row " << y;
    }
}

TEST(ColourReduction, APictureOfFewColoursKeepsThemInTheOrderTheyAppear) {
    // Three colours, the third first seen in the last row of the second stripe.
    RgbImage picture(kWidth, kHeight, Rgb8{9, 8, 7});
    picture.At(5, 0) = Rgb8{1, 2, 3};
    picture.At(kWidth - 1, kHeight - 1) = Rgb8{250, 0, 0};
    const IndexedImage reduced = ReduceColours(picture.View(), "three");
    ASSERT_EQ(reduced.palette.count, 3);
    EXPECT_EQ(reduced.palette.colours[0], (Rgb8{9, 8, 7}));
    EXPECT_EQ(reduced.palette.colours[1], (Rgb8{1, 2, 3}));
    EXPECT_EQ(reduced.palette.colours[2], (Rgb8{250, 0, 0}));
    EXPECT_EQ(reduced.indices.At(5, 0), 1);
    EXPECT_EQ(reduced.indices.At(kWidth - 1, kHeight - 1), 2);
    EXPECT_EQ(reduced.indices.At(0, kHeight - 1), 0);
}

}  // namespace
}  // namespace molvex::image
