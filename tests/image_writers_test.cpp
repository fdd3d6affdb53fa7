// The PNG and bitmap writers, seen from their files: PNG files decoded again by
// libpng itself, bitmaps checked byte by byte at the offsets of the format, and the
// failures a caller must hear of.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/picture_writers.h"
#include "tests/image_errors.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"

namespace molvex::image {
namespace {

// A picture's bytes as the decoder hands them back, rows packed.
std::vector<uint8_t> BytesOf(const GreyImage& picture) {
    return {picture.Pixels().begin(), picture.Pixels().end()};
}

using Bytes = std::vector<uint8_t>;

using test::DecodedPng;
using test::DecodePng;

// Puts count bytes together with the lowest first, so 78, 4, 0, 0 at offset 2 read as 78 + 4 x 256
// = 1102. The at() call throws on a file that is too short instead of reading past its end, and
// count must not exceed 4, or the shift would leave the 32 bits.
uint32_t Le(const Bytes& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= uint32_t{bytes.at(at + i)} << (8 * i);
    return value;
}

// The three samples of each entry differ, so a writer that swaps red and blue is caught. Entries
// from 3 on keep their default colour, which the bitmap test expects to find as zero bytes.
Palette ThreeColours() {
    Palette palette;
    palette.colours[0] = {10, 20, 30};
    palette.colours[1] = {200, 100, 50};
    palette.colours[2] = {1, 2, 3};
    palette.count = 3;
    return palette;
}

// 5 x 3: odd width, so bitmap rows need padding; every pixel differs from its
// neighbours and from its mirror image, so a flipped or shifted row shows.
IndexedImage IndexedPicture() {
    // The resolution is left at its default here; tests that need one set it on the copy they get.
    // The indices run 0 1 2 0 1, then 1 2 0 1 2, then 2 0 1 2 0, all below the palette's count of
    // 3.
    IndexedImage picture{Image<uint8_t>(5, 3), ThreeColours(), {}};
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x)
            picture.indices.At(x, y) = static_cast<uint8_t>((x + y) % 3);
    }
    return picture;
}

// Each sample has its own formula, so a mix-up of x, y or channel shows: pixel (2, 1) is 21, 101,
// 248. At 3 pixels a row takes 9 bytes, which a bitmap has to pad.
RgbImage RgbPicture() {
    RgbImage picture(3, 2);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            picture.At(x, y) = {static_cast<uint8_t>(10 * x + y), static_cast<uint8_t>(100 + y),
                                static_cast<uint8_t>(250 - x)};
        }
    }
    return picture;
}

// ---- PNG ----

TEST(PngWriter, GreyPixelsAndResolutionComeBackThroughLibpng) {
    test::TempFolder folder;
    GreyImage picture(4, 3);
    for (size_t i = 0; i < picture.Pixels().size(); ++i) {
        // The 12 pixels run from 0 to 11 x 21 = 231, so no value wraps or occurs twice.
        picture.Pixels()[i] = static_cast<uint8_t>(i * 21);
    }
    // The two resolutions differ so that exchanged axes would be noticed.
    WritePng("grey.png", picture, {9, {2835, 3780}});

    const DecodedPng png = DecodePng("grey.png");
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.width, 4u);
    EXPECT_EQ(png.height, 3u);
    EXPECT_EQ(png.pixels, BytesOf(picture));
    EXPECT_TRUE(png.palette.empty());
    ASSERT_TRUE(png.hasResolution);
    EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
    EXPECT_EQ(png.xPerMetre, 2835u);
    EXPECT_EQ(png.yPerMetre, 3780u);
}

TEST(PngWriter, RgbPixelsComeBackInOrder) {
    test::TempFolder folder;
    const RgbImage picture = RgbPicture();
    WritePng("colour.png", picture);

    const DecodedPng png = DecodePng("colour.png");
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    // A fatal check, because the loop below indexes up to byte 17.
    ASSERT_EQ(png.pixels.size(), 18u);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // Three samples a pixel and three pixels a row: pixel (1, 1) starts at 3 x (3 + 1) =
            // 12.
            const size_t at = 3 * static_cast<size_t>(3 * y + x);
            const Rgb8 got{png.pixels[at], png.pixels[at + 1], png.pixels[at + 2]};
            EXPECT_EQ(got, picture.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_FALSE(png.hasResolution) << "no pHYs when the resolution is unknown";
}

// The palette written has the larger of count and highest index + 1 entries: count 3 with index 6
// gives 7, and count 0 with index 0 still gives 1.
TEST(PngWriter, PaletteHoldsCountEntriesOrEnoughForTheHighestIndex) {
    struct Case {
        const char* name;
        int count;
        uint8_t highestIndex;
        size_t entries;
    };
    const Case cases[] = {
        {"count above every index", 3, 1, 3},
        {"an index past count", 3, 6, 7},
        {"no count at all", 0, 0, 1},
        {"all 256", 256, 255, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        IndexedImage picture = IndexedPicture();
        picture.palette.count = c.count;
        // Gives the last entry a colour other than the default, so the case of 256 entries shows
        // that it is really written.
        picture.palette.colours[255] = {7, 8, 9};
        // Lowers the indices to the case's limit first, then sets the highest one by hand: the
        // picture's own indices stop at 2, so 6 or 255 would not occur otherwise. It goes into the
        // very last pixel, so a search that stops early misses it.
        for (uint8_t& index : picture.indices.Pixels()) index = std::min(index, c.highestIndex);
        picture.indices.At(4, 2) = c.highestIndex;
        WritePng("indexed.png", picture);

        const DecodedPng png = DecodePng("indexed.png");
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.pixels, BytesOf(picture.indices));
        ASSERT_EQ(png.palette.size(), c.entries);
        for (size_t i = 0; i < c.entries; ++i) {
            // Entries past count are compared too: an index past count must find the colour the
            // picture stores there.
            const Rgb8 want = picture.palette.colours[i];
            EXPECT_EQ((Rgb8{png.palette[i].red, png.palette[i].green, png.palette[i].blue}), want)
                << "entry " << i;
        }
    }
}

// A resolution in the settings wins over the picture's own, which is used when the settings are
// left out. All four numbers differ, so a mix of the two sources would fail.
TEST(PngWriter, IndexedPictureKeepsItsResolutionUnlessTheSettingsGiveOne) {
    test::TempFolder folder;
    IndexedImage picture = IndexedPicture();
    picture.resolution = {1000, 2000};
    WritePng("own.png", picture);
    WritePng("given.png", picture, {6, {3000, 4000}});

    const DecodedPng own = DecodePng("own.png");
    ASSERT_TRUE(own.hasResolution);
    EXPECT_EQ(own.xPerMetre, 1000u);
    EXPECT_EQ(own.yPerMetre, 2000u);
    const DecodedPng given = DecodePng("given.png");
    ASSERT_TRUE(given.hasResolution);
    EXPECT_EQ(given.xPerMetre, 3000u);
    EXPECT_EQ(given.yPerMetre, 4000u);
}

TEST(PngWriter, ZlibLevelChangesTheCompressionNotThePixels) {
    test::TempFolder folder;
    GreyImage picture(64, 64);
    for (int32_t y = 0; y < 64; ++y) {
        // Runs of eight equal pixels, with values up to 7 + 63 = 70, give zlib plenty of
        // repetition to pack.
        for (int32_t x = 0; x < 64; ++x) picture.At(x, y) = static_cast<uint8_t>(x / 8 + y);
    }
    WritePng("stored.png", picture, {0, {}});
    WritePng("packed.png", picture, {9, {}});

    EXPECT_EQ(DecodePng("stored.png").pixels, BytesOf(picture));
    EXPECT_EQ(DecodePng("packed.png").pixels, BytesOf(picture));
    // Level 0 stores: the file holds every filtered byte and more.
    EXPECT_GT(folder.Read("stored.png").size(), 64u * 65u);
    // A row is one filter byte and 64 pixels, so 64 x 65 = 4160 bytes go into zlib. The packed
    // file must stay below a quarter of that, 1040 bytes, headers included.
    EXPECT_LT(folder.Read("packed.png").size(), 64u * 65u / 4);
}

TEST(PngWriter, RowsAskedOneAtATimeTopRowFirst) {
    test::TempFolder folder;
    std::vector<int32_t> asked;
    // The callback fills one row of two indices at a time and notes which row it was asked for,
    // giving 0 1, then 1 2, then 2 0.
    WritePalettePngRows("rows.png", 2, 3, ThreeColours(), {}, [&](int32_t y, uint8_t* row) {
        asked.push_back(y);
        row[0] = static_cast<uint8_t>(y % 3);
        row[1] = static_cast<uint8_t>((y + 1) % 3);
    });

    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 2}));
    const DecodedPng png = DecodePng("rows.png");
    EXPECT_EQ(png.pixels, (Bytes{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(png.palette.size(), 3u);
}

// ---- Bitmaps ----

TEST(BmpWriter, IndexedBitmapFieldByField) {
    test::TempFolder folder;
    IndexedImage picture = IndexedPicture();
    picture.resolution = {2835, 2836};
    WriteBmp("indexed.bmp", picture);
    const Bytes bmp = folder.Read("indexed.bmp");

    // 5 pixels a row padded to 8 bytes; 3 rows after 14 + 40 + 1024 bytes.
    ASSERT_EQ(bmp.size(), 1078u + 24u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le(bmp, 2, 4), 1102u);  // file size
    EXPECT_EQ(Le(bmp, 6, 4), 0u);     // reserved
    // Pixels start after the 14-byte file header, the 40-byte info header and 256 palette entries
    // of 4 bytes.
    EXPECT_EQ(Le(bmp, 10, 4), 1078u);
    EXPECT_EQ(Le(bmp, 14, 4), 40u);
    EXPECT_EQ(Le(bmp, 18, 4), 5u);
    EXPECT_EQ(Le(bmp, 22, 4), 3u);  // positive: bottom row first
    // The number of planes, which the format fixes at 1; the bits per pixel follow.
    EXPECT_EQ(Le(bmp, 26, 2), 1u);
    EXPECT_EQ(Le(bmp, 28, 2), 8u);
    EXPECT_EQ(Le(bmp, 30, 4), 0u);  // uncompressed
    // The size of the pixel data with its padding, 3 rows of 8 bytes.
    EXPECT_EQ(Le(bmp, 34, 4), 24u);
    EXPECT_EQ(Le(bmp, 38, 4), 2835u);
    EXPECT_EQ(Le(bmp, 42, 4), 2836u);
    // The whole table of 256 is declared although the palette counts only 3, in step with the
    // pixel offset above; a smaller number here would contradict it.
    EXPECT_EQ(Le(bmp, 46, 4), 256u);
    EXPECT_EQ(Le(bmp, 50, 4), 0u);
    // Blue, green, red, 0; entries past count black.
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 66),
              (Bytes{30, 20, 10, 0, 50, 100, 200, 0, 3, 2, 1, 0}));
    // The other 253 entries of 4 bytes make 1012 bytes.
    EXPECT_EQ(Bytes(bmp.begin() + 66, bmp.begin() + 1078), Bytes(1012, 0));
    // Picture row 2 (x + 2) % 3 first, then rows 1 and 0, each with 3 zero bytes.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()),
              (Bytes{2, 0, 1, 2, 0, 0, 0, 0, 1, 2, 0, 1, 2, 0, 0, 0, 0, 1, 2, 0, 1, 0, 0, 0}));
}

TEST(BmpWriter, ColourBitmapFieldByField) {
    test::TempFolder folder;
    WriteBmp("colour.bmp", RgbPicture(), {100, 200});
    const Bytes bmp = folder.Read("colour.bmp");

    // 3 pixels of 3 bytes a row padded to 12; no palette.
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(Le(bmp, 2, 4), 78u);
    EXPECT_EQ(Le(bmp, 10, 4), 54u);
    EXPECT_EQ(Le(bmp, 18, 4), 3u);
    EXPECT_EQ(Le(bmp, 22, 4), 2u);
    EXPECT_EQ(Le(bmp, 28, 2), 24u);
    EXPECT_EQ(Le(bmp, 34, 4), 24u);
    EXPECT_EQ(Le(bmp, 38, 4), 100u);
    EXPECT_EQ(Le(bmp, 42, 4), 200u);
    // No colour table, which is why the pixels begin at 54, right behind the two headers.
    EXPECT_EQ(Le(bmp, 46, 4), 0u);
    // Row 1 then row 0, blue green red: (10x + y, 100 + y, 250 - x).
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.end()),
              (Bytes{250, 101, 1, 249, 101, 11, 248, 101, 21, 0, 0, 0,  //
                     250, 100, 0, 249, 100, 10, 248, 100, 20, 0, 0, 0}));
}

// Pictures of more than a megabyte go out in several writes; every row must still
// land bottom row first in its place with its zero padding. Pixel (x, y) holds
// (7x + 3y) mod 256 in each sample, worked out again here per byte of the file.
TEST(BmpWriter, LargePicturesKeepEveryRowInPlace) {
    // offBits is where the pixels start and rowBytes the padded row: 1021 bytes become 1024, and
    // 350 x 3 = 1050 become 1052. That makes 1054720 and 1157200 bytes of pixels, both past a
    // megabyte.
    struct Case {
        const char* name;
        int32_t width, height;
        bool colour;
        size_t offBits, rowBytes;
    };
    const std::vector<Case> cases = {
        {"indexed", 1021, 1030, false, 1078, 1024},
        {"colour", 350, 1100, true, 54, 1052},
    };
    test::TempFolder folder;
    // The cast does the mod 256: at (100, 200) the sum is 1300, which becomes 20.
    const auto sample = [](int32_t x, int32_t y) { return static_cast<uint8_t>(7 * x + 3 * y); };
    for (const Case& c : cases) {
        if (c.colour) {
            RgbImage picture(c.width, c.height);
            for (int32_t y = 0; y < c.height; ++y) {
                for (int32_t x = 0; x < c.width; ++x) {
                    const uint8_t v = sample(x, y);
                    picture.At(x, y) = {v, v, v};
                }
            }
            WriteBmp("large.bmp", picture, {});
        } else {
            // Most indices lie past the palette's 3 colours; the bitmap is expected to carry them
            // unchanged, its table having room for all 256.
            IndexedImage picture{Image<uint8_t>(c.width, c.height), ThreeColours(), {}};
            for (int32_t y = 0; y < c.height; ++y) {
                for (int32_t x = 0; x < c.width; ++x) picture.indices.At(x, y) = sample(x, y);
            }
            WriteBmp("large.bmp", picture);
        }
        const Bytes bmp = folder.Read("large.bmp");
        // Fatal, since the loops below index the file without a bounds check.
        ASSERT_EQ(bmp.size(), c.offBits + c.rowBytes * static_cast<size_t>(c.height)) << c.name;
        const size_t pixelBytes = c.colour ? 3 : 1;
        // Mismatches are counted and reported once, as a shifted row would otherwise print a
        // failure for each of up to a million bytes.
        size_t wrong = 0;
        for (int32_t row = 0; row < c.height; ++row) {
            // The file's first row is the picture's last: row 0 of the indexed case is y = 1029.
            const int32_t y = c.height - 1 - row;
            for (size_t at = 0; at < c.rowBytes; ++at) {
                const auto x = static_cast<int32_t>(at / pixelBytes);
                // Past the last pixel comes padding. In the colour case byte 1049 still belongs to
                // x = 349, while 1050 and 1051 give x = 350, the width, and must be 0.
                const uint8_t expected = x < c.width ? sample(x, y) : 0;
                if (bmp[c.offBits + static_cast<size_t>(row) * c.rowBytes + at] != expected)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

TEST(BmpWriter, ReplacesALargerFileWhole) {
    test::TempFolder folder;
    // 30 rows of 120 bytes and the 54 of headers make 3654 bytes, far more than the second picture
    // needs.
    WriteBmp("twice.bmp", RgbImage(40, 30), {});
    WriteBmp("twice.bmp", RgbPicture(), {});
    // The 3 x 2 picture's 54 + 24 bytes, nothing left of the first.
    EXPECT_EQ(folder.Read("twice.bmp").size(), 78u);
}

// ---- Failures ----

TEST(PictureWriters, FailuresNameThePathAndTheProblem) {
    test::TempFolder folder;
    // A directory under the name to be written makes the opening of the file fail.
    std::filesystem::create_directory("folder");
    const GreyImage grey(2, 2);
    const RgbImage colour(2, 2);
    const IndexedImage indexed = IndexedPicture();
    struct Case {
        const char* name;
        std::function<void()> write;
        // Only the start of the message, so that a system's own words may follow "cannot write: ".
        std::string message;
    };
    const Case cases[] = {
        {"PNG into a folder", [&] { WritePng("folder", grey); }, "folder: cannot write: "},
        {"bitmap into a folder", [&] { WriteBmp("folder", colour); }, "folder: cannot write: "},
        {"PNG in a missing folder", [&] { WritePng("none/a.png", indexed); },
         "none/a.png: cannot write: No such file or directory"},
        {"empty PNG", [&] { WritePng("e.png", GreyImage()); },
         "e.png: cannot write a picture of 0 x 0 pixels"},
        {"empty bitmap", [&] { WriteBmp("e.bmp", IndexedImage{}); },
         "e.bmp: cannot write a picture of 0 x 0 pixels"},
        {"zlib level 10",
         [&] {
             WritePng("z.png", grey, {10, {}});
         },
         "z.png: zlib level 10 is not one of 0 to 9"},
        {"row index past the palette",
         [&] {
             // Three colours allow the indices 0 to 2, so 3 is the first one refused.
             WritePalettePngRows("p.png", 1, 1, ThreeColours(), {},
                                 [](int32_t, uint8_t* row) { row[0] = 3; });
         },
         "p.png: cannot write: index 3 in row 0 is past the palette of 3 colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = test::ImageErrorOf(c.write);
        // If nothing was thrown the message is empty, which fails here as well, under the name of
        // the case.
        EXPECT_TRUE(error.starts_with(c.message)) << error;
    }
    // Size and zlib level must be checked before the file is created. Nothing is asked about
    // p.png, whose bad index shows only once the row has been filled.
    EXPECT_FALSE(folder.Exists("e.png")) << "a picture refused is not begun";
    EXPECT_FALSE(folder.Exists("z.png"));
}

}  // namespace
}  // namespace molvex::image
