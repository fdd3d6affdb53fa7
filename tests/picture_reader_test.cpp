// PictureReader on PNG files and bitmaps of every layout it reads: each fixture is
// written by the test (libpng's writer, or bitmaps laid out byte by byte), and the
// rows that come out are checked against values worked out by hand.

#include "image/picture_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "image/byte_source.h"
#include "image/image_error.h"
#include "image/input_file.h"
#include "tests/image_errors.h"
#include "tests/test_bitmaps.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using image::PictureReader;
using image::SampleKind;
using test::MakePng;
using test::PngFixture;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<uint16_t>;

// Widens an 8-bit sample to the 16-bit scale. 65535 is 255 x 257, so 0 stays 0, 100 becomes 25700
// and 255 becomes exactly 65535. The argument must lie in 0 to 255, since a larger product is cut
// to its low 16 bits by the cast.
constexpr uint16_t k8(int v) {
    return static_cast<uint16_t>(v * 257);
}

// A whole picture gathered in memory, so that a case can compare it with one expected list. The
// indices stay empty unless the picture is indexed, which is why grey and colour cases expect an
// empty list there.
struct Picture {
    image::PictureInfo info;
    Samples rgb;  // every row, top first
    Bytes indices;
};

// Drains the reader: it asks for exactly as many rows as the header gives, so the reader stands
// past its last row afterwards and a second look at the same file needs a new reader.
Picture ReadAll(PictureReader& reader) {
    Picture picture;
    picture.info = reader.Info();
    const auto width = static_cast<size_t>(picture.info.width);
    Samples row(3 * width);
    Bytes indices(width);
    for (int32_t y = 0; y < picture.info.height; ++y) {
        // The index buffer is passed for every kind of picture, but what it holds is kept just for
        // indexed ones, where it has a meaning.
        reader.ReadRow(row.data(), indices.data());
        picture.rgb.insert(picture.rgb.end(), row.begin(), row.end());
        if (picture.info.kind == SampleKind::kIndexed) {
            picture.indices.insert(picture.indices.end(), indices.begin(), indices.end());
        }
    }
    return picture;
}

// Reads a file held in memory. The name "test" is what error messages start with, so the refusal
// cases below expect "test: " in front of their text.
Picture ReadBytes(Bytes bytes, image::ReadLimits limits = {}) {
    PictureReader reader(std::move(bytes), "test", limits);
    return ReadAll(reader);
}

// Every row of a grey picture through ReadGreyRow, top first.
Samples ReadGreyRows(Bytes bytes, image::ReadLimits limits = {}) {
    PictureReader reader(std::move(bytes), "test", limits);
    Samples grey, row(static_cast<size_t>(reader.Info().width));
    for (int32_t y = 0; y < reader.Info().height; ++y) {
        // A colour or indexed picture makes this call chain throw std::logic_error, which the PNG
        // cases below rely on.
        reader.ReadGreyRow(row.data());
        grey.insert(grey.end(), row.begin(), row.end());
    }
    return grey;
}

// The red of each pixel: a grey picture's one sample.
Samples Reds(const Samples& rgb) {
    Samples reds;
    // Steps a whole pixel at a time, so the length must be a multiple of three: {7, 7, 7, 9, 9, 9}
    // gives {7, 9}.
    for (size_t s = 0; s < rgb.size(); s += 3) reds.push_back(rgb[s]);
    return reds;
}

// Grey samples as red, green and blue.
Samples Grey(std::initializer_list<uint16_t> values) {
    Samples rgb;
    for (uint16_t v : values) rgb.insert(rgb.end(), {v, v, v});
    return rgb;
}

// Each case is encoded by libpng, read back and compared on size, kind, stored bit depth, colours
// and indices. The bit depth expected is the file's own, though the samples come out on the 16-bit
// scale whatever it was.
TEST(PictureReaderPng, EveryColourTypeAndDepthGivesSixteenBitRows) {
    PngFixture palette8 = MakePng(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 2, 1, 5});
    palette8.palette = {{10, 20, 30}, {40, 50, 60}, {255, 0, 128}};
    PngFixture palette1 = MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 1, {1, 0, 1});
    palette1.palette = {{0, 0, 0}, {9, 8, 7}};
    PngFixture palette4 = MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {15, 3, 0});
    // The assign replaces the whole palette, so it has to come before entry 15 is set. Indices 3
    // and 0 then give the filler colour and index 15 gives its own, which shows that all four bits
    // of an index count.
    palette4.palette.assign(16, png_color{1, 1, 1});
    palette4.palette[15] = {200, 100, 50};

    // One PNG and what must come out of it: rgb holds three 16-bit samples a pixel for grey
    // pictures too, and indices is filled for palette pictures.
    struct Case {
        const char* name;
        PngFixture fixture;
        SampleKind kind;
        int bits;
        Samples rgb;
        Bytes indices;
    };
    const std::vector<Case> cases = {
        {"grey 8",
         MakePng(3, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 255, 7, 8, 9}),
         SampleKind::kGrey,
         8,
         Grey({0, k8(100), 65535, k8(7), k8(8), k8(9)}),
         {}},
        // Low depths are widened to the full range: 1 is white at 1 bit, 5 of 15 is 85.
        {"grey 1",
         MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0, 1, 1}),
         SampleKind::kGrey,
         1,
         Grey({0, 65535, 65535}),
         {}},
        {"grey 2",
         MakePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0, 1, 2, 3}),
         SampleKind::kGrey,
         2,
         Grey({0, k8(85), k8(170), 65535}),
         {}},
        {"grey 4",
         MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0, 5, 15}),
         SampleKind::kGrey,
         4,
         Grey({0, k8(85), 65535}),
         {}},
        {"grey 16",
         MakePng(4, 1, PNG_COLOR_TYPE_GRAY, 16, {0, 129, 65535, 1000}),
         SampleKind::kGrey,
         16,
         Grey({0, 129, 65535, 1000}),
         {}},
        {"grey and alpha 8",
         MakePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 0, 20, 255}),
         SampleKind::kGrey,
         8,
         Grey({k8(10), k8(20)}),
         {}},
        {"grey and alpha 16",
         MakePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {513, 7}),
         SampleKind::kGrey,
         16,
         Grey({513}),
         {}},
        {"rgb 8",
         MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 10, 90}),
         SampleKind::kColour,
         8,
         {k8(1), k8(2), k8(3), k8(200), k8(10), k8(90)},
         {}},
        {"rgb 16",
         MakePng(2, 1, PNG_COLOR_TYPE_RGB, 16, {1, 2, 3, 65535, 300, 4}),
         SampleKind::kColour,
         16,
         {1, 2, 3, 65535, 300, 4},
         {}},
        {"rgba 8",
         MakePng(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 0, 4, 5, 6, 255}),
         SampleKind::kColour,
         8,
         {k8(1), k8(2), k8(3), k8(4), k8(5), k8(6)},
         {}},
        {"rgba 16",
         MakePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {40000, 2, 65535, 0}),
         SampleKind::kColour,
         16,
         {40000, 2, 65535},
         {}},
        // Index 5 is past the palette: black.
        {"palette 8",
         palette8,
         SampleKind::kIndexed,
         8,
         {k8(10), k8(20), k8(30), k8(255), 0, k8(128), k8(40), k8(50), k8(60), 0, 0, 0},
         {0, 2, 1, 5}},
        {"palette 1",
         palette1,
         SampleKind::kIndexed,
         1,
         {k8(9), k8(8), k8(7), 0, 0, 0, k8(9), k8(8), k8(7)},
         {1, 0, 1}},
        {"palette 4",
         palette4,
         SampleKind::kIndexed,
         4,
         {k8(200), k8(100), k8(50), k8(1), k8(1), k8(1), k8(1), k8(1), k8(1)},
         {15, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = ReadBytes(test::EncodePng(c.fixture));
        EXPECT_EQ(picture.info.width, c.fixture.width);
        EXPECT_EQ(picture.info.height, c.fixture.height);
        EXPECT_EQ(picture.info.kind, c.kind);
        EXPECT_EQ(picture.info.bitsPerSample, c.bits);
        EXPECT_EQ(picture.rgb, c.rgb);
        EXPECT_EQ(picture.indices, c.indices);
        if (c.kind == SampleKind::kGrey) {
            // The file is encoded and opened afresh, because the reader above has already given
            // out its rows. The grey path must agree with the red samples of the colour path.
            EXPECT_EQ(ReadGreyRows(test::EncodePng(c.fixture)), Reds(c.rgb));
        } else {
            // Asking for grey rows of a colour or palette picture is a mistake of the caller, not
            // of the file, so it is a std::logic_error here and not an ImageError.
            EXPECT_THROW(ReadGreyRows(test::EncodePng(c.fixture)), std::logic_error);
        }
    }
}

// The seven passes of an interlaced file land where they belong, also in pictures
// so small that some passes are empty, and also when the even rows are gathered a
// band at a time (one even row, or three), the file read again for each band.
TEST(PictureReaderPng, InterlacedRowsComeTopFirstInPlace) {
    // At 10 x 9 all seven passes hold pixels. At 3 x 2 the second, third and fifth are empty, as
    // they start at column 4, row 4 and row 2. At 1 x 1 the first pass holds the one pixel.
    for (const auto& [width, height] : {std::pair{10, 9}, std::pair{3, 2}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        PngFixture grey = MakePng(width, height, PNG_COLOR_TYPE_GRAY, 8, {});
        PngFixture rgb16 = MakePng(width, height, PNG_COLOR_TYPE_RGB, 16, {});
        Samples greyRows, rgbRows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Unique to its place, as y stays below 20, and within 8 bits: the largest is 20 x
                // 9 + 8 = 188. A pixel put in the wrong place therefore shows.
                const auto v = static_cast<uint16_t>(20 * x + y);
                grey.samples.push_back(v);
                greyRows.insert(greyRows.end(), {k8(v), k8(v), k8(v)});
                // The three channels follow different formulas, so swapped channels or swapped
                // axes change the result. The largest sample is 9008, well inside 16 bits, and
                // most need more than 8.
                const Samples colour = {static_cast<uint16_t>(1000 * x + y),
                                        static_cast<uint16_t>(7 * y), static_cast<uint16_t>(x)};
                rgb16.samples.insert(rgb16.samples.end(), colour.begin(), colour.end());
                rgbRows.insert(rgbRows.end(), colour.begin(), colour.end());
            }
        }
        grey.interlaced = rgb16.interlaced = true;
        for (const size_t evenRows : {size_t{0}, size_t{1}, size_t{3}}) {
            SCOPED_TRACE("even rows gathered: " + std::to_string(evenRows));
            const auto limits = [&](size_t rowBytes) {
                image::ReadLimits limits;
                // The limit counts bytes, so the wanted number of rows is multiplied by the size
                // of one row. With zero rows the default limit is left alone, which covers the
                // ordinary way of reading; a limit of zero bytes is not tried.
                if (evenRows > 0) limits.mostGatheredBytes = evenRows * rowBytes;
                return limits;
            };
            const auto greyWidth = static_cast<size_t>(width);
            // An 8-bit grey row takes one byte a pixel, so at 10 pixels wide three rows make a
            // limit of 30 bytes.
            EXPECT_EQ(ReadBytes(test::EncodePng(grey), limits(greyWidth)).rgb, greyRows);
            EXPECT_EQ(ReadGreyRows(test::EncodePng(grey), limits(greyWidth)), Reds(greyRows));
            // Three channels of two bytes make six bytes a pixel: at 10 pixels wide a row is 60
            // bytes, and three rows make a limit of 180.
            EXPECT_EQ(ReadBytes(test::EncodePng(rgb16), limits(6 * greyWidth)).rgb, rgbRows);
        }
    }
}

// ---- bitmaps ----

using test::BitmapSpec;

// Appends the low count bytes of value, lowest first, as bitmap files store numbers: 0x7C00 in two
// bytes is 00 7C. The count must not pass 4, since a shift by 32 bits or more is undefined.
void PutLe(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Stored rows of 16- or 32-bit pixels (bottom row first when the list is).
Bytes PixelWords(const std::vector<std::vector<uint32_t>>& rows, int bytesPerPixel) {
    Bytes data;
    for (const auto& row : rows) {
        // Padding is measured from where this row starts, as each stored row must fill a multiple
        // of four bytes. Three 16-bit pixels take 6 bytes and get 2 zeros.
        const size_t start = data.size();
        for (uint32_t pixel : row) PutLe(data, pixel, bytesPerPixel);
        while ((data.size() - start) % 4 != 0) data.push_back(0);
    }
    return data;
}

// Colour masks as the three entries a 40-byte header is followed by.
std::vector<PaletteEntry> Masks(uint32_t red, uint32_t green, uint32_t blue) {
    // Each mask is cut into four bytes, lowest first, and carried in the fields of a palette
    // entry: 0xF800 becomes 00, F8, 00, 00. The order must be red, green, blue, the order in which
    // the format lists them.
    std::vector<PaletteEntry> entries;
    for (uint32_t mask : {red, green, blue}) {
        entries.push_back(PaletteEntry{static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8),
                                       static_cast<uint8_t>(mask >> 16),
                                       static_cast<uint8_t>(mask >> 24)});
    }
    return entries;
}

// Starts a fixture from its size and depth; the caller adds rows or raw bytes, and a palette or
// masks where needed. A negative height marks a file whose top row is stored first.
BitmapSpec Spec(int32_t width, int32_t height, uint16_t bitCount) {
    BitmapSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bitCount;
    return spec;
}

// The colours of test::TestPalette: entry i is red 7i, green 255 - i, blue i.
Samples TestColours(const Bytes& indices) {
    Samples rgb;
    // The red is (7 x i) mod 256, so it wraps: entry 40 gives 280 - 256 = 24. An index past the
    // palette would be black, so such pixels are written out by hand in their cases.
    for (uint8_t i : indices) rgb.insert(rgb.end(), {k8(7 * i % 256), k8(255 - i), k8(i)});
    return rgb;
}

// An OS/2 1.x bitmap: a 12-byte header and 3-byte palette entries.
Bytes CoreBitmap() {
    Bytes bytes = {'B', 'M'};
    // File size: 14 bytes of file header, 12 of info header, two palette entries of 3 bytes and
    // two rows of 4, which makes 40. A change to any part must be carried into this sum and into
    // the pixel offset.
    PutLe(bytes, 14 + 12 + 6 + 8, 4);
    PutLe(bytes, 0, 4);
    // The offset of the pixels from the start of the file: 14 + 12 + 6 = 32.
    PutLe(bytes, 14 + 12 + 6, 4);
    // The info header gives its own size first, and 12 is what tells this layout from the 40-byte
    // one, with its 16-bit width and height and its 3-byte palette entries.
    PutLe(bytes, 12, 4);
    PutLe(bytes, 3, 2);  // width
    PutLe(bytes, 2, 2);  // height
    PutLe(bytes, 1, 2);
    PutLe(bytes, 1, 2);                                                     // bits
    bytes.insert(bytes.end(), {10, 20, 30, 40, 50, 60});                    // blue, green, red
    // Pixels sit in the high bits: 101 is the bottom row and 011 the top one, each padded to four
    // bytes. Read top first, the indices are 0 1 1, then 1 0 1.
    bytes.insert(bytes.end(), {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0});  // bottom row first
    return bytes;
}

// Fixtures give their pixels either as rows, listed top first for an ordinary file, or as raw
// bytes in the stored order, bottom row first. The expected lists are in reading order, so raw
// fixtures appear there with their rows turned round.
TEST(PictureReaderBitmap, EveryLayoutGivesItsRowsTopFirst) {
    BitmapSpec pal1 = Spec(3, 2, 1);
    pal1.rows = {{1, 0, 1}, {0, 1, 1}};
    pal1.palette = test::TestPalette(2);
    BitmapSpec pal4 = Spec(5, 2, 4);
    pal4.rows = {{0, 1, 2, 14, 15}, {9, 8, 7, 6, 5}};
    pal4.palette = test::TestPalette(16);
    BitmapSpec pal8TopDown = Spec(4, -3, 8);
    // The fixture stores the last row of the list first: in a top-down file that is
    // the top row.
    pal8TopDown.rows = {{40, 30, 20, 10}, {200, 201, 202, 203}, {0, 1, 2, 3}};
    pal8TopDown.palette = test::TestPalette(256);
    pal8TopDown.xPelsPerMeter = 2835;
    pal8TopDown.yPelsPerMeter = 1417;
    BitmapSpec pal2 = Spec(5, 1, 2);
    // Two bits a pixel, highest first: 00 01 10 11 are indices 0 to 3, and the fifth pixel is the
    // 10 that opens the second byte. The two zero bytes pad the row to four.
    pal2.rawData = {0b00011011, 0b10000000, 0, 0};
    pal2.palette = test::TestPalette(4);
    // Two colours used: index 3 is past them, black.
    BitmapSpec clrUsed = Spec(2, 1, 8);
    // The palette in the file has two entries where 8 bits could name 256, so the reader has to go
    // by this count.
    clrUsed.clrUsed = 2;
    clrUsed.palette = test::TestPalette(2);
    clrUsed.rows = {{1, 3}};

    BitmapSpec rgb16 = Spec(3, 1, 16);
    // Without masks a 16-bit pixel is 5-5-5. 0x0421 has the lowest bit of each channel set, and 1
    // of 31 is 2114.03 on the 16-bit scale, so 2114. 0x7C00 is full red.
    rgb16.rawData = PixelWords({{0x7FFF, 0x0421, 0x7C00}}, 2);
    BitmapSpec rgb565 = Spec(2, 1, 16);
    rgb565.compression = 3;
    rgb565.palette = Masks(0xF800, 0x07E0, 0x001F);
    // 0x0020 is one step of green, 1 of 63, which is 1040.24 and so 1040. 0xF81F is full red and
    // blue with no green. The bits expected for this file are 6, those of its widest channel.
    rgb565.rawData = PixelWords({{0x0020, 0xF81F}}, 2);
    BitmapSpec rgb24 = Spec(2, 2, 24);
    // Blue, green, red for each pixel, bottom row first, and two bytes of padding after each row
    // of six. The first three bytes are therefore red 200, green 10, blue 90 at the left of the
    // bottom row.
    rgb24.rawData = {90, 10, 200, 3, 2, 1, 0, 0, 6, 5, 4, 0, 0, 255, 0, 0};
    BitmapSpec rgb32 = Spec(1, 2, 32);
    // Without masks the bytes from the lowest are blue, green, red and one that must not count: it
    // is 0xFF in one pixel and 0 in the other. The second word is the top row, red 200, green 10,
    // blue 90.
    rgb32.rawData = PixelWords({{0xFF030201}, {0x00C80A5A}}, 4);
    // Ten bits a channel: 512 of 1023 is 32799.53, 1 of 1023 is 64.06 in 16 bits.
    BitmapSpec rgb10 = Spec(1, 1, 32);
    rgb10.compression = 3;
    rgb10.palette = Masks(0x3FF00000, 0x000FFC00, 0x000003FF);
    rgb10.rawData = PixelWords({{(512u << 20) | (1u << 10) | 1023u}}, 4);
    // Masks inside a 108-byte header, red in the lowest byte.
    BitmapSpec v4 = Spec(2, 1, 32);
    v4.infoSize = 108;
    v4.compression = 3;
    v4.rawData = PixelWords({{0x00030201, 0xFFC80A5A}}, 4);
    Bytes v4Bytes = test::EncodeBitmap(v4);
    // The masks start at byte 54, after 14 bytes of file header and the first 40 of the info
    // header. Setting bytes 0, 5 and 10 of the twelve gives 0xFF, 0xFF00 and 0xFF0000, so
    // 0x00030201 reads as red 1, green 2, blue 3.
    for (size_t i = 0; i < 12; ++i) v4Bytes[54 + i] = i % 5 == 0 ? 0xFF : 0;
    // A run of three 7s, end of line; three literal indices, end of bitmap.
    BitmapSpec rle8 = Spec(4, 2, 8);
    rle8.compression = 1;
    // The pair 3, 7 is the run and 0, 0 ends the line. Then 0, 3 announces three literal bytes,
    // followed by a zero that pads them to an even count, and 0, 1 ends the bitmap. The first line
    // is the bottom one, and the pixels not written come out as index 0.
    rle8.rawData = {3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    // A delta right 1 and up 1, then one 9.
    BitmapSpec rle8Delta = Spec(3, 3, 8);
    rle8Delta.compression = 1;
    // 0, 2 is the delta mark, and the next two bytes move right and up. The single 9 lands in the
    // middle of the 3 x 3 picture, and the pixels skipped are index 0.
    rle8Delta.rawData = {0, 2, 1, 1, 1, 9, 0, 1};
    // A run of alternating 1 and 2 that runs past the row, cut there; then three
    // literal nibbles.
    BitmapSpec rle4 = Spec(5, 2, 4);
    rle4.compression = 2;
    // The run asks for seven pixels, 1 2 1 2 1 2 1, of which the row of five keeps the first five.
    // The literals 4, 5 and 6 fill two bytes, the last nibble unused, and two bytes need no
    // padding.
    rle4.rawData = {7, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1};

    struct Case {
        const char* name;
        Bytes bytes;
        SampleKind kind;
        int bits;
        Samples rgb;
        Bytes indices;
    };
    // The RLE8 fixtures set no palette of their own, and index i is expected as grey level i.
    const auto grey = [](const Bytes& indices) {
        Samples rgb;
        for (uint8_t i : indices) rgb.insert(rgb.end(), {k8(i), k8(i), k8(i)});
        return rgb;
    };
    const std::vector<Case> cases = {
        {"1-bit",
         test::EncodeBitmap(pal1),
         SampleKind::kIndexed,
         1,
         TestColours({1, 0, 1, 0, 1, 1}),
         {1, 0, 1, 0, 1, 1}},
        {"4-bit",
         test::EncodeBitmap(pal4),
         SampleKind::kIndexed,
         4,
         TestColours({0, 1, 2, 14, 15, 9, 8, 7, 6, 5}),
         {0, 1, 2, 14, 15, 9, 8, 7, 6, 5}},
        {"8-bit top-down",
         test::EncodeBitmap(pal8TopDown),
         SampleKind::kIndexed,
         8,
         TestColours({0, 1, 2, 3, 200, 201, 202, 203, 40, 30, 20, 10}),
         {0, 1, 2, 3, 200, 201, 202, 203, 40, 30, 20, 10}},
        {"2-bit",
         test::EncodeBitmap(pal2),
         SampleKind::kIndexed,
         2,
         TestColours({0, 1, 2, 3, 2}),
         {0, 1, 2, 3, 2}},
        {"colours used",
         test::EncodeBitmap(clrUsed),
         SampleKind::kIndexed,
         8,
         {k8(7), k8(254), k8(1), 0, 0, 0},
         {1, 3}},
        {"core header",
         CoreBitmap(),
         SampleKind::kIndexed,
         1,
         {k8(30), k8(20), k8(10), k8(60), k8(50), k8(40), k8(60), k8(50), k8(40), k8(60), k8(50),
          k8(40), k8(30), k8(20), k8(10), k8(60), k8(50), k8(40)},
         {0, 1, 1, 1, 0, 1}},
        {"16-bit 5-5-5",
         test::EncodeBitmap(rgb16),
         SampleKind::kColour,
         5,
         {65535, 65535, 65535, 2114, 2114, 2114, 65535, 0, 0},
         {}},
        {"16-bit 5-6-5 masks",
         test::EncodeBitmap(rgb565),
         SampleKind::kColour,
         6,
         {0, 1040, 0, 65535, 0, 65535},
         {}},
        {"24-bit",
         test::EncodeBitmap(rgb24),
         SampleKind::kColour,
         8,
         {k8(4), k8(5), k8(6), k8(255), 0, 0, k8(200), k8(10), k8(90), k8(1), k8(2), k8(3)},
         {}},
        {"32-bit",
         test::EncodeBitmap(rgb32),
         SampleKind::kColour,
         8,
         {k8(200), k8(10), k8(90), k8(3), k8(2), k8(1)},
         {}},
        {"32-bit 10-bit masks",
         test::EncodeBitmap(rgb10),
         SampleKind::kColour,
         10,
         {32800, 64, 65535},
         {}},
        {"32-bit masks in a 108-byte header",
         v4Bytes,
         SampleKind::kColour,
         8,
         {k8(1), k8(2), k8(3), k8(90), k8(10), k8(200)},
         {}},
        {"RLE8",
         test::EncodeBitmap(rle8),
         SampleKind::kIndexed,
         8,
         grey({1, 2, 3, 0, 7, 7, 7, 0}),
         {1, 2, 3, 0, 7, 7, 7, 0}},
        {"RLE8 delta",
         test::EncodeBitmap(rle8Delta),
         SampleKind::kIndexed,
         8,
         grey({0, 0, 0, 0, 9, 0, 0, 0, 0}),
         {0, 0, 0, 0, 9, 0, 0, 0, 0}},
        {"RLE4",
         test::EncodeBitmap(rle4),
         SampleKind::kIndexed,
         4,
         [] {
             Samples rgb;
             // With sixteen entries the grey steps are 17 apart, as 15 x 17 = 255, so index 4 is
             // level 68. The list has the literal row first because it is the top one.
             for (int i : {4, 5, 6, 0, 0, 1, 2, 1, 2, 1}) {
                 const uint16_t v = k8(i * 17);
                 rgb.insert(rgb.end(), {v, v, v});
             }
             return rgb;
         }(),
         {4, 5, 6, 0, 0, 1, 2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = ReadBytes(c.bytes);
        EXPECT_EQ(picture.info.kind, c.kind);
        EXPECT_EQ(picture.info.bitsPerSample, c.bits);
        EXPECT_EQ(picture.rgb, c.rgb);
        EXPECT_EQ(picture.indices, c.indices);
    }
    // The loop compares pixels, not the rest of the header, so one file is read again for its
    // resolution, across and then down, and for the size of its palette.
    const Picture resolved = ReadBytes(test::EncodeBitmap(pal8TopDown));
    EXPECT_EQ(resolved.info.resolution, (image::Resolution{2835, 1417}));
    EXPECT_EQ(resolved.info.palette.count, 256);
}

// ---- refusals ----

// A PNG whose header claims width x height, its checksum made right.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    // Starts from a valid one-pixel file and overwrites its header in place. After the 8-byte
    // signature come a 4-byte length and a 4-byte type, which puts the width at byte 16 and the
    // height at byte 20, both highest byte first: 100000 is 00 01 86 A0.
    Bytes bytes = test::EncodePng(MakePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0}));
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the 4 bytes of type and 13 of data from byte 12, and is stored right
    // behind them at byte 29. Left stale, it could get the file refused for its checksum before
    // its size is looked at.
    const uLong crc = crc32(0, bytes.data() + 12, 17);  // chunk type and data
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return bytes;
}

// Each message is compared by its beginning, so a case may leave out the part that libpng words
// itself. Whether the error comes on opening or at a later row makes no difference here.
TEST(PictureReaderErrors, BadFilesEndInAnImageErrorNamingThem) {
    const Bytes png = test::EncodePng(MakePng(5, 5, PNG_COLOR_TYPE_GRAY, 8, Samples(25, 128)));
    BitmapSpec huge = Spec(20000, 10, 24);
    BitmapSpec empty = Spec(0, 10, 8);
    empty.rows = {};
    // The height is negative in the file, but the message must give it without its sign.
    BitmapSpec topDownHuge = Spec(10, -20000, 8);
    BitmapSpec rle = Spec(4, 4, 8);
    rle.compression = 1;
    // The two runs fill the two lowest of four rows, and the data stops there. That has to be an
    // error and not a picture with its upper rows left at 0.
    rle.rawData = {4, 1, 0, 0, 4, 2};  // no end-of-bitmap mark, and rows missing
    BitmapSpec deep = Spec(1, 1, 64);
    deep.rawData.assign(8, 0);
    BitmapSpec jpeg = Spec(1, 1, 24);
    jpeg.compression = 4;
    jpeg.rawData.assign(4, 0);
    BitmapSpec apart = Spec(1, 1, 32);
    apart.compression = 3;
    // The red mask has bits 20 to 23 and 28 to 31 with a gap between, so its bits do not form one
    // number that could be scaled.
    apart.palette = Masks(0xF0F00000, 0xFF00, 0xFF);
    apart.rawData.assign(4, 0);
    Bytes shortBitmap = test::EncodeBitmap(Spec(8, 8, 24));
    BitmapSpec rows8 = Spec(8, 8, 8);
    rows8.rows = test::MakeRows(8, 8, [](int x, int y) { return static_cast<uint8_t>(x + y); });
    shortBitmap = test::EncodeBitmap(rows8);
    // A stored row is 8 bytes, so cutting 9 takes the whole last row and one byte of the row
    // before it.
    shortBitmap.resize(shortBitmap.size() - 9);
    Bytes notBitmap = test::EncodeBitmap(rows8);
    // The file must start with the letters BM to count as a bitmap; with the first changed, no
    // format claims it.
    notBitmap[0] = 'X';

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
        // Defaults to the reader's own limits. One case sets 4 x 100, which a 5 x 5 picture breaks
        // by its width alone.
        image::ReadLimits limits = {};
    };
    const std::vector<Case> cases = {
        {"huge bitmap", test::EncodeBitmap(huge),
         "test: 20000 x 10 pixels is larger than the 16384 x 16384 supported"},
        {"huge top-down bitmap", test::EncodeBitmap(topDownHuge),
         "test: 10 x 20000 pixels is larger than the 16384 x 16384 supported"},
        {"huge PNG", PngClaiming(100000, 3),
         "test: 100000 x 3 pixels is larger than the 16384 x 16384 supported"},
        {"PNG past libpng's own limits", PngClaiming(3000000, 2000000),
         "test: 3000000 x 2000000 pixels is larger than the 16384 x 16384 supported"},
        {"PNG past the caller's limits",
         png,
         "test: 5 x 5 pixels is larger than the 4 x 100 supported",
         {4, 100}},
        {"empty bitmap", test::EncodeBitmap(empty),
         "test: a picture of 0 x 10 pixels has no pixels"},
        {"short PNG", Bytes(png.begin(), png.end() - 30), "test: not a readable PNG file: "},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8),
         "test: not a readable PNG file: "},
        {"short bitmap", shortBitmap, "test: the file ends before its last row"},
        {"short headers", Bytes(shortBitmap.begin(), shortBitmap.begin() + 30),
         "test: the file ends in its headers"},
        {"not a bitmap", notBitmap,
         "test: not a picture (PNG, JPEG, WebP, Windows bitmap or netpbm)"},
        {"RLE cut short", test::EncodeBitmap(rle),
         "test: the file ends inside its compressed pixels"},
        {"64 bits", test::EncodeBitmap(deep), "test: 64 bits per pixel"},
        {"JPEG inside", test::EncodeBitmap(jpeg), "test: pixels compressed as JPEG are not read"},
        {"masks in pieces", test::EncodeBitmap(apart), "test: a colour mask of bits apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ReadBytes goes through all the rows, so faults that lie in the pixels come to light as
        // well as those in the headers.
        const std::string error = test::ImageErrorOf([&c] { ReadBytes(c.bytes, c.limits); });
        EXPECT_TRUE(error.starts_with(c.message)) << error;
    }
}

BitmapSpec OnePixel() {
    BitmapSpec spec = Spec(1, 1, 8);
    spec.rows = {{5}};
    return spec;
}

TEST(PictureReaderErrors, FilesThatCannotBeOpenedOrAreReadPastTheirEnd) {
    test::TempFolder folder;
    const std::string missing = (folder.Path() / "missing.png").string();
    try {
        PictureReader reader(missing);
        ADD_FAILURE() << "opened a missing file";
    } catch (const image::ImageError& error) {
        EXPECT_EQ(std::string(error.what()), missing + ": cannot open: No such file or directory");
    }
    // Both pictures have one row, so the first ReadRow is good and the second asks for a row past
    // the end. That must throw for PNG and bitmap alike, not repeat the row or leave the buffer as
    // it was.
    for (const Bytes& bytes : {test::EncodePng(MakePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {3})),
                               test::EncodeBitmap(OnePixel())}) {
        PictureReader reader(bytes, "test");
        uint16_t rgb[3];
        reader.ReadRow(rgb);
        EXPECT_THROW(reader.ReadRow(rgb), image::ImageError);
    }
}

// A file a tool has open already is handed over as its descriptor, read from its
// start wherever it stands, and may be looked at before the reader takes it; a pipe
// cannot be, and is refused naming it.
TEST(PictureReaderErrors, AnOpenFileIsReadFromItsStartAndAPipeIsRefused) {
    test::TempFolder folder;
    test::WriteFileBytes("grey.png",
                         test::EncodePng(MakePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {3, 200})));
    const int fd = image::OpenInputFile("grey.png");
    // Puts the descriptor in the middle of the file, so the check of the first four bytes below
    // passes only if the source reads from the start and not from where the descriptor stands.
    ASSERT_EQ(::lseek(fd, 10, SEEK_SET), 10);
    auto source = std::make_unique<image::ByteSource>(fd, "given.png");
    uint8_t head[4] = {};
    // Four bytes are taken before the reader gets the source, so the reader too must begin again
    // at the start: it would not find the PNG signature from byte 4 on.
    ASSERT_TRUE(source->ReadExact(head, sizeof head));
    EXPECT_EQ(Bytes(head, head + 4), (Bytes{0x89, 'P', 'N', 'G'}));
    // The reader takes over the source, and the pointer here is empty from now on.
    PictureReader reader(std::move(source));
    Samples rgb(6);
    reader.ReadRow(rgb.data());
    EXPECT_EQ(rgb, (Samples{k8(3), k8(3), k8(3), k8(200), k8(200), k8(200)}));

    int ends[2] = {};
    // The reading end is enough for this check, as the refusal must come when the source is made,
    // before a byte is asked for.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    EXPECT_EQ(test::ImageErrorOf([&] { image::ByteSource pipe(ends[0], "pipe"); }),
              "pipe: cannot open: it is not a file that can be read from any point");
}

// 16-bit samples to 8 bits: (v + 128) / 257, which rounds v / 257 to the nearest.
TEST(ReadRgbImage, RoundsSixteenBitSamplesToTheNearest) {
    test::TempFolder folder;
    const std::string path = (folder.Path() / "grey16.png").string();
    // 128 / 257 = 0.498, 129 / 257 = 0.502, 2441 / 257 = 9.498, 2442 / 257 = 9.502.
    PngFixture grey = MakePng(5, 1, PNG_COLOR_TYPE_RGB, 16, {});
    // Five pixels of three samples, on both sides of a rounding step: (2441 + 128) / 257 is 9 in
    // whole numbers and (2442 + 128) / 257 is 10. At the top, (65535 + 128) / 257 stays at 255, so
    // white does not overflow.
    grey.samples = {128, 129, 65535, 2441, 2442, 0, 65535, 65535, 65535, 257, 514, 771, 0, 0, 1};
    test::WriteFileBytes(path, test::EncodePng(grey));
    const image::RgbImage image = image::ReadRgbImage(path);
    ASSERT_EQ(image.Width(), 5);
    ASSERT_EQ(image.Height(), 1);
    const image::RgbImage::PixelVector expected = {
        {0, 1, 255}, {9, 10, 0}, {255, 255, 255}, {1, 2, 3}, {0, 0, 0}};
    EXPECT_EQ(image.Pixels(), expected);
}

}  // namespace
}  // namespace molvex
