// ReadPattern: palette pictures keep their indices and palette, grey ones become
// levels of a grey ramp, colour ones of few colours keep them exactly, and others
// are reduced to 256 colours near their own.

#include "image/pattern_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/image_error.h"
#include "tests/test_bitmaps.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using image::Rgb8;
using test::MakePng;

// Each test encodes a picture in memory and reads it back through a real file. The file name has
// no extension, so PNG and bitmap data have to be told apart by their content.
class PatternReaderTest : public ::testing::Test {
  protected:
    image::IndexedImage Read(const std::vector<uint8_t>& bytes) {
        const std::string path = (folder.Path() / "pattern").string();
        test::WriteFileBytes(path, bytes);
        return image::ReadPattern(path);
    }
    test::TempFolder folder;
};

TEST_F(PatternReaderTest, PalettePicturesKeepTheirIndicesAndPalette) {
    // The samples are palette indices, deliberately out of order, so a reader that renumbered
    // colours by first appearance would give 0, 1, 2 and fail.
    test::PngFixture png = MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {2, 0, 1});
    png.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    const image::IndexedImage fromPng = Read(test::EncodePng(png));
    EXPECT_EQ(fromPng.indices.Pixels(), (image::GreyImage::PixelVector{2, 0, 1}));
    EXPECT_EQ(fromPng.palette.count, 3);
    EXPECT_EQ(fromPng.palette.colours[2], (Rgb8{70, 80, 90}));

    test::BitmapSpec bitmap;
    bitmap.width = 2;
    bitmap.height = 2;
    bitmap.rows = {{5, 6}, {7, 200}};
    bitmap.palette = test::TestPalette(256);
    bitmap.xPelsPerMeter = bitmap.yPelsPerMeter = 3780;
    const image::IndexedImage fromBitmap = Read(test::EncodeBitmap(bitmap));
    EXPECT_EQ(fromBitmap.indices.Pixels(), (image::GreyImage::PixelVector{5, 6, 7, 200}));
    // The red of entry 200 is 1400 modulo 256, which is 120. The bitmap uses only four of its
    // colours, yet entry 200 stays at its own place.
    EXPECT_EQ(fromBitmap.palette.colours[200], (Rgb8{7 * 200 % 256, 55, 200}));
    EXPECT_EQ(fromBitmap.resolution, (image::Resolution{3780, 3780}));
}

// 16-bit levels round to 8 bits: 2442 / 257 = 9.502.
TEST_F(PatternReaderTest, GreyLevelsAreIndicesIntoAGreyRamp) {
    // Keeping just the high byte of 2442 would give 9, so the expected 10 tells rounding from
    // truncation. The top level 65535 is 255 times 257 and gives exactly 255.
    const image::IndexedImage grey =
        Read(test::EncodePng(MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 16, {2442, 65535, 0})));
    EXPECT_EQ(grey.indices.Pixels(), (image::GreyImage::PixelVector{10, 255, 0}));
    EXPECT_EQ(grey.palette.count, 256);
    EXPECT_EQ(grey.palette.colours[10], (Rgb8{10, 10, 10}));
    EXPECT_EQ(grey.palette.colours[255], (Rgb8{255, 255, 255}));
}

TEST_F(PatternReaderTest, FewColoursAreKeptInTheOrderTheyFirstAppear) {
    // Three samples make a pixel. The third pixel repeats 9, 8, 7 and so takes index 0 again,
    // which leaves index 2 for the fourth.
    const image::IndexedImage few = Read(test::EncodePng(
        MakePng(2, 2, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7, 200, 10, 90, 9, 8, 7, 1, 2, 3})));
    EXPECT_EQ(few.indices.Pixels(), (image::GreyImage::PixelVector{0, 1, 0, 2}));
    EXPECT_EQ(few.palette.count, 3);
    EXPECT_EQ(few.palette.colours[0], (Rgb8{9, 8, 7}));
    EXPECT_EQ(few.palette.colours[1], (Rgb8{200, 10, 90}));
    EXPECT_EQ(few.palette.colours[2], (Rgb8{1, 2, 3}));
    // Entries from count onwards stay at the default colour.
    EXPECT_EQ(few.palette.colours[3], (Rgb8{}));
}

// 64 x 64 distinct colours, 4 levels apart: 256 colours leave cells of about 16 x 16
// levels, so each pixel's palette colour lies within a cell's width of its own.
TEST_F(PatternReaderTest, ManyColoursAreReducedToNearOnes) {
    // Blue is the same everywhere, so the 4096 colours differ in red and green alone and the
    // reduction has just two directions to divide.
    test::PngFixture png = MakePng(64, 64, PNG_COLOR_TYPE_RGB, 8, {});
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            png.samples.insert(png.samples.end(),
                               {static_cast<uint16_t>(4 * x), static_cast<uint16_t>(4 * y), 100});
        }
    }
    const image::IndexedImage reduced = Read(test::EncodePng(png));
    ASSERT_EQ(reduced.indices.Width(), 64);
    ASSERT_EQ(reduced.indices.Height(), 64);
    // Sixteen colours spread as 4 x 4 would leave cells 64 levels wide, too coarse for the
    // distance allowed below.
    EXPECT_GT(reduced.palette.count, 16);
    EXPECT_LE(reduced.palette.count, 256);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t index = reduced.indices.At(x, y);
            ASSERT_LT(index, reduced.palette.count);
            const Rgb8 colour = reduced.palette.colours[index];
            // The limit of 24 is one and a half cell widths, which leaves room for cells that are
            // not square. The subtraction is done in int, so a negative difference does not wrap.
            ASSERT_LE(std::abs(colour.r - 4 * x), 24) << x << "," << y;
            ASSERT_LE(std::abs(colour.g - 4 * y), 24) << x << "," << y;
            ASSERT_LE(std::abs(colour.b - 100), 24) << x << "," << y;
        }
    }
}

TEST_F(PatternReaderTest, PatternsLargerThanTheLimitsAreRefused) {
    test::BitmapSpec wide;
    // One pixel past the limit in width, with a height of 1, so width alone must cause the
    // refusal.
    wide.width = 4097;
    wide.height = 1;
    wide.bitCount = 24;
    // Bitmap rows are padded to a multiple of four bytes: 4097 pixels take 12291 bytes, and one
    // more makes 12292.
    wide.rawData.assign(4097 * 3 + 1, 0);
    try {
        Read(test::EncodeBitmap(wide));
        ADD_FAILURE() << "a pattern past the limits was read";
    } catch (const image::ImageError& error) {
        // The message has to give both the picture's size and the limit, so an ImageError raised
        // for another reason does not pass.
        EXPECT_NE(std::string(error.what()).find("4097 x 1 pixels is larger than the 4096 x 4096"),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace molvex
