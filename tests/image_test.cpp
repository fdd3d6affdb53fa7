#include "image/image.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace molvex::image {
namespace {

TEST(Image, FilledPictureHoldsTheFillEverywhere) {
    const GreyImage picture(3, 2, 7);
    ASSERT_EQ(picture.Pixels().size(), 6u);
    for (const uint8_t pixel : picture.Pixels()) EXPECT_EQ(pixel, 7);
    const RgbImage colour(2, 2);
    for (const Rgb8& pixel : colour.Pixels()) EXPECT_EQ(pixel, (Rgb8{0, 0, 0}));
}

TEST(Image, UnfilledPictureOnceWrittenIsAnOrdinaryValue) {
    GreyImage unfilled(5, 3, Unfilled{});
    EXPECT_EQ(unfilled.Width(), 5);
    EXPECT_EQ(unfilled.Height(), 3);
    ASSERT_EQ(unfilled.Pixels().size(), 15u);
    GreyImage filled(5, 3, 99);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            unfilled.At(x, y) = static_cast<uint8_t>(10 * y + x);
            filled.At(x, y) = static_cast<uint8_t>(10 * y + x);
        }
    }
    EXPECT_EQ(unfilled, filled);
    const GreyImage copy = unfilled;
    EXPECT_EQ(copy, filled);
    EXPECT_EQ(copy.At(4, 2), 24);
}

// Colours have a constructor of their own, which still runs.
TEST(Image, UnfilledColoursStartBlack) {
    const RgbImage colour(4, 1, Unfilled{});
    ASSERT_EQ(colour.Pixels().size(), 4u);
    for (const Rgb8& pixel : colour.Pixels()) EXPECT_EQ(pixel, (Rgb8{0, 0, 0}));
}

}  // namespace
}  // namespace molvex::image
