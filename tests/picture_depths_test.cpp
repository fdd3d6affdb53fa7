// The depths molvex-hide takes from PNG files and deep bitmaps: each fixture read by
// PictureReader and turned into depths by DepthRowReader, as the tool converts them,
// against depths worked out by hand. Palette indices are depths as they stand;
// grey and colour give their Rec. 601 luminance 0.299 R + 0.587 G + 0.114 B, rounded
// to the nearest, with 16-bit samples on a scale of 65535.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/depth_row_reader.h"
#include "image/picture_reader.h"
#include "tests/test_bitmaps.h"
#include "tests/test_pngs.h"

namespace molvex {
namespace {

using test::MakePng;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<uint16_t>;

Bytes DepthsOf(Bytes file) {
    image::PictureReader reader(std::move(file), "depth");
    const image::PictureInfo& info = reader.Info();
    image::DepthRowReader rows(reader);
    Bytes row(static_cast<size_t>(info.width)), depths;
    for (int32_t y = 0; y < info.height; ++y) {
        rows.Read(row.data());
        depths.insert(depths.end(), row.begin(), row.end());
    }
    return depths;
}

struct Colour {
    uint8_t red, green, blue;
    uint8_t depth;
};

// Worked by hand: 0.299 R + 0.587 G + 0.114 B.
const std::vector<Colour> kColours = {
    {255, 0, 0, 76},       // 76.245
    {0, 255, 0, 150},      // 149.685
    {0, 0, 255, 29},       // 29.07
    {100, 150, 200, 141},  // 140.75
    {10, 20, 30, 18},      // 18.15
    {255, 255, 255, 255},  //
    {0, 0, 0, 0},          //
    {33, 33, 33, 33},      //
    {200, 10, 90, 76},     // 75.93
    {1, 1, 0, 1},          // 0.886
    {0, 1, 2, 1},          // 0.815
    {128, 128, 127, 128},  // 127.886
};

Bytes ColourDepths() {
    Bytes depths;
    for (const Colour& c : kColours) depths.push_back(c.depth);
    return depths;
}

// The colours as one row of a PNG: 8-bit, or 16-bit at 257 times each sample, with
// or without alpha (which must not count).
test::PngFixture ColourPng(int bitDepth, bool alpha) {
    test::PngFixture png =
        MakePng(static_cast<int>(kColours.size()), 1,
                alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, bitDepth, {});
    const uint16_t scale = bitDepth == 16 ? 257 : 1;
    for (const Colour& c : kColours) {
        png.samples.insert(png.samples.end(), {static_cast<uint16_t>(c.red * scale),
                                               static_cast<uint16_t>(c.green * scale),
                                               static_cast<uint16_t>(c.blue * scale)});
        if (alpha) png.samples.push_back(0);
    }
    return png;
}

// The colours as one row of a 24- or 32-bit bitmap; with masks, 32-bit pixels are
// stored as 0x00BBGGRR words.
Bytes ColourBitmap(int bitCount, bool masks) {
    test::BitmapSpec spec;
    spec.width = static_cast<int32_t>(kColours.size());
    spec.height = 1;
    spec.bitCount = static_cast<uint16_t>(bitCount);
    if (masks) {  // red 0xFF, green 0xFF00, blue 0xFF0000, behind the header
        spec.compression = 3;
        spec.palette = {{0xFF, 0, 0, 0}, {0, 0xFF, 0, 0}, {0, 0, 0xFF, 0}};
    }
    for (const Colour& c : kColours) {
        if (masks) {
            spec.rawData.insert(spec.rawData.end(), {c.red, c.green, c.blue, 0});
        } else {
            spec.rawData.insert(spec.rawData.end(), {c.blue, c.green, c.red});
            if (bitCount == 32) spec.rawData.push_back(0xFF);
        }
    }
    while (spec.rawData.size() % 4 != 0) spec.rawData.push_back(0);
    return test::EncodeBitmap(spec);
}

// 16-bit pixels, or 32-bit ones with 10-bit channels: full channels and single steps.
Bytes MaskedBitmap(int bitCount, uint32_t red, uint32_t green, uint32_t blue,
                   const std::vector<uint32_t>& pixels) {
    test::BitmapSpec spec;
    spec.width = static_cast<int32_t>(pixels.size());
    spec.height = 1;
    spec.bitCount = static_cast<uint16_t>(bitCount);
    spec.compression = 3;
    spec.palette = std::vector<PaletteEntry>{};
    for (uint32_t mask : {red, green, blue}) {
        spec.palette->push_back(
            PaletteEntry{static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8),
                         static_cast<uint8_t>(mask >> 16), static_cast<uint8_t>(mask >> 24)});
    }
    for (uint32_t pixel : pixels) {
        for (int i = 0; i < bitCount / 8; ++i) {
            spec.rawData.push_back(static_cast<uint8_t>(pixel >> (8 * i)));
        }
    }
    while (spec.rawData.size() % 4 != 0) spec.rawData.push_back(0);
    return test::EncodeBitmap(spec);
}

TEST(PictureDepths, EachKindOfPictureGivesTheDepthsWorkedByHand) {
    test::PngFixture palette = MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {3, 0, 200});
    palette.palette.assign(256, png_color{250, 250, 250});  // colours that are not the depths
    test::PngFixture palette4 = MakePng(4, 1, PNG_COLOR_TYPE_PALETTE, 4, {15, 0, 9, 1});
    palette4.palette.assign(16, png_color{7, 7, 7});

    // Interlaced: depth 20 x + y at (x, y), in pictures large enough for all seven
    // passes and small enough for some to be empty.
    const auto interlaced = [](int width, int height, int bitDepth) {
        test::PngFixture png = MakePng(width, height, PNG_COLOR_TYPE_GRAY, bitDepth, {});
        png.interlaced = true;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int depth = 20 * x + y;
                png.samples.push_back(static_cast<uint16_t>(bitDepth == 16 ? depth * 257 : depth));
            }
        }
        return png;
    };
    const auto interlacedDepths = [](int width, int height) {
        Bytes depths;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) depths.push_back(static_cast<uint8_t>(20 * x + y));
        }
        return depths;
    };

    struct Case {
        const char* name;
        Bytes file;
        Bytes depths;
    };
    const std::vector<Case> cases = {
        {"grey 8",
         test::EncodePng(MakePng(4, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 7, 128, 255})),
         {0, 7, 128, 255}},
        // v / 257: 0.498, 0.502, 9.498, 9.502, 255.
        {"grey 16",
         test::EncodePng(MakePng(5, 1, PNG_COLOR_TYPE_GRAY, 16, {128, 129, 2441, 2442, 65535})),
         {0, 1, 9, 10, 255}},
        // 5 of 15 is 85 of 255.
        {"grey 4",
         test::EncodePng(MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0, 5, 15})),
         {0, 85, 255}},
        {"grey and alpha 8",
         test::EncodePng(MakePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {60, 0, 61, 255})),
         {60, 61}},
        {"palette 8", test::EncodePng(palette), {3, 0, 200}},
        {"palette 4", test::EncodePng(palette4), {15, 0, 9, 1}},
        {"interlaced grey 8, 10 x 9", test::EncodePng(interlaced(10, 9, 8)),
         interlacedDepths(10, 9)},
        {"interlaced grey 16, 3 x 2", test::EncodePng(interlaced(3, 2, 16)),
         interlacedDepths(3, 2)},
        {"rgb 8", test::EncodePng(ColourPng(8, false)), ColourDepths()},
        {"rgb 16", test::EncodePng(ColourPng(16, false)), ColourDepths()},
        {"rgba 8", test::EncodePng(ColourPng(8, true)), ColourDepths()},
        {"rgba 16", test::EncodePng(ColourPng(16, true)), ColourDepths()},
        // 16-bit grey levels between 8-bit steps: 32768 / 257 = 127.502, 33024 / 257 =
        // 128.498.
        {"rgb 16 between steps",
         test::EncodePng(
             MakePng(2, 1, PNG_COLOR_TYPE_RGB, 16, {32768, 32768, 32768, 33024, 33024, 33024})),
         {128, 128}},
        {"24-bit bitmap", ColourBitmap(24, false), ColourDepths()},
        {"32-bit bitmap", ColourBitmap(32, false), ColourDepths()},
        {"32-bit bitmap with masks", ColourBitmap(32, true), ColourDepths()},
        // Full red, full green, full blue; one step of green at 5-6-5 is 4.05 of 255,
        // so 2.38.
        {"16-bit 5-6-5 bitmap",
         MaskedBitmap(16, 0xF800, 0x07E0, 0x001F, {0xF800, 0x07E0, 0x001F, 0x0020}),
         {76, 150, 29, 2}},
        {"32-bit 10-10-10 bitmap",
         MaskedBitmap(32, 0x3FF00000, 0x000FFC00, 0x000003FF,
                      {0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF}),
         {76, 150, 29, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DepthsOf(c.file), c.depths);
    }
}

}  // namespace
}  // namespace molvex
