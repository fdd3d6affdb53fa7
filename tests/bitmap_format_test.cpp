// The header records byte for byte, the defaults of generated files, palette reading
// and the pictures the program refuses.

#include "bitmap/bitmap_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

using test::EndCode;

using test::TempFolder;

// Nearly every byte differs from the others, so a swapped field or a wrong byte order shows up in
// the encoded record. The negative offset checks that the sign survives.
BitmapFileHeader DistinctFileHeader() {
    BitmapFileHeader h;
    h.bfType = 0x4D42;
    h.bfSize = 0x11223344;
    h.bfReserved1 = 0x5566;
    h.bfReserved2 = 0x7788;
    h.bfOffBits = -2;
    return h;
}

// Built like the file header above, with a negative height, and a last field in which only the top
// bit is set.
BitmapInfoHeader DistinctInfoHeader() {
    BitmapInfoHeader h;
    h.biSize = 40;
    h.biWidth = 0x01020304;
    h.biHeight = -5;
    h.biPlanes = 0x0A0B;
    h.biBitCount = 0x0C0D;
    h.biCompression = 0x0E0F1011;
    h.biSizeImage = 0x12131415;
    h.biXPelsPerMeter = 0x16171819;
    h.biYPelsPerMeter = 0x1A1B1C1D;
    h.biClrUsed = 0x1E1F2021;
    h.biClrImportant = static_cast<int32_t>(0x80000000u);
    return h;
}

// The record is 14 bytes with no padding: bfSize begins at offset 2, straight after the two bytes
// of bfType, and -2 ends it as FE FF FF FF.
TEST(HeaderLayoutTest, FileHeaderFieldsSitAtTheirOffsetsLittleEndian) {
    const FileHeaderBytes bytes = EncodeFileHeader(DistinctFileHeader());
    const FileHeaderBytes expected = {0x42, 0x4D, 0x44, 0x33, 0x22, 0x11, 0x66,
                                      0x55, 0x88, 0x77, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
    const BitmapFileHeader back = DecodeFileHeader(bytes);
    // Encoding the decoded header again compares all its fields at once; the checks after it make
    // sure that signed and unsigned values come back as such.
    EXPECT_EQ(EncodeFileHeader(back), bytes);
    EXPECT_EQ(back.bfOffBits, -2);
    EXPECT_EQ(back.bfReserved2, 0x7788);
}

// The record is 40 bytes. The height of -5 sits at offset 8 as FB FF FF FF, and the two 16-bit
// fields follow at 12 and 14.
TEST(HeaderLayoutTest, InfoHeaderFieldsSitAtTheirOffsetsLittleEndian) {
    const InfoHeaderBytes bytes = EncodeInfoHeader(DistinctInfoHeader());
    const InfoHeaderBytes expected = {40,   0,    0,    0,    0x04, 0x03, 0x02, 0x01, 0xFB, 0xFF,
                                      0xFF, 0xFF, 0x0B, 0x0A, 0x0D, 0x0C, 0x11, 0x10, 0x0F, 0x0E,
                                      0x15, 0x14, 0x13, 0x12, 0x19, 0x18, 0x17, 0x16, 0x1D, 0x1C,
                                      0x1B, 0x1A, 0x21, 0x20, 0x1F, 0x1E, 0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(bytes, expected);
    const BitmapInfoHeader back = DecodeInfoHeader(bytes);
    EXPECT_EQ(EncodeInfoHeader(back), bytes);
    EXPECT_EQ(back.biHeight, -5);
    EXPECT_EQ(back.biClrImportant, static_cast<int32_t>(0x80000000u));
}

class BitmapFormatTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the folder outlives the platform.
    TempFolder folder;
    HeadlessPlatform platform;
};

TEST_F(BitmapFormatTest, HeadersWrittenAndReadThroughAFileAreTheSameBytes) {
    ByteFile out;
    out.Create("HEADERS.BMP");
    WriteFileHeader(out, DistinctFileHeader());
    WriteInfoHeader(out, DistinctInfoHeader());
    out.Close();
    const std::vector<uint8_t> bytes = folder.Read("HEADERS.BMP");
    // 14 bytes of file header and 40 of info header, with nothing between them.
    ASSERT_EQ(bytes.size(), 54u);
    EXPECT_EQ(test::I32At(bytes, 2), 0x11223344);
    // The info header starts at 14, and its width follows the 4 bytes of biSize.
    EXPECT_EQ(test::I32At(bytes, 14 + 4), 0x01020304);

    ByteFile in;
    in.Open("HEADERS.BMP");
    BitmapFileHeader file;
    BitmapInfoHeader info;
    ReadFileHeader(in, file);
    ReadInfoHeader(in, info);
    EXPECT_EQ(EncodeFileHeader(file), EncodeFileHeader(DistinctFileHeader()));
    EXPECT_EQ(EncodeInfoHeader(info), EncodeInfoHeader(DistinctInfoHeader()));
    // Both headers have been read, so the file stands at byte 54, its end; one more read ends with
    // code 100.
    EXPECT_EQ(EndCode([&] { ReadInfoHeader(in, info); }), 100) << "past the end";
}

TEST_F(BitmapFormatTest, HeadersOfNulOrAShortFileAreAShortRead) {
    // One byte less than the two headers need: the file header can be read whole, but only 39 of
    // the info header's 40 bytes are left.
    folder.Write("SHORT.BMP", std::string(53, 'x'));
    for (const char* name : {"NUL", "SHORT.BMP"}) {
        SCOPED_TRACE(name);
        ByteFile in;
        in.Open(name);
        // Both reads share one call, since the code is the same whichever header runs short.
        EXPECT_EQ(EndCode([&] {
                      ReadFileHeader(in, currentHeader.file);
                      ReadInfoHeader(in, currentHeader.info);
                  }),
                  100);
    }
}

TEST(SetDefaultHeaderTest, FillsTheSharedFieldsAndLeavesTheSizes) {
    // Starting from distinct values rather than zeros shows which fields SetDefaultHeader writes
    // and which it leaves alone.
    currentHeader.file = DistinctFileHeader();
    currentHeader.info = DistinctInfoHeader();
    SetDefaultHeader();
    const BitmapFileHeader& f = currentHeader.file;
    const BitmapInfoHeader& i = currentHeader.info;
    // 19778 is 0x4D42, stored low byte first as the letters BM.
    EXPECT_EQ(f.bfType, 19778);
    EXPECT_EQ(f.bfReserved1, 0);
    EXPECT_EQ(f.bfReserved2, 0);
    // The rows start after both headers and a full palette: 14 + 40 + 256 * 4 = 1078.
    EXPECT_EQ(f.bfOffBits, 1078);
    EXPECT_EQ(i.biSize, 40);
    EXPECT_EQ(i.biPlanes, 1);
    EXPECT_EQ(i.biBitCount, 8);
    EXPECT_EQ(i.biCompression, 0);
    EXPECT_EQ(i.biXPelsPerMeter, 0);
    EXPECT_EQ(i.biYPelsPerMeter, 0);
    EXPECT_EQ(i.biClrUsed, 256);
    EXPECT_EQ(i.biClrImportant, 0);
    // The caller's to set.
    EXPECT_EQ(f.bfSize, 0x11223344);
    EXPECT_EQ(i.biWidth, 0x01020304);
    EXPECT_EQ(i.biHeight, -5);
    EXPECT_EQ(i.biSizeImage, 0x12131415);
    // currentHeader is shared by the whole program, so it is emptied again for the tests that run
    // later in this process.
    currentHeader = ImageHeader{};
}

TEST(ColourCountTest, IsTwoToTheBitCountUpTo32) {
    EXPECT_EQ(ColourCount(0), 1u);
    EXPECT_EQ(ColourCount(1), 2u);
    EXPECT_EQ(ColourCount(4), 16u);
    EXPECT_EQ(ColourCount(8), 256u);
    EXPECT_EQ(ColourCount(24), 16777216u);
    // 2^32 does not fit in 32 bits, so the result has to be wider. Counts outside 0 to 32 give 0
    // instead of an undefined shift.
    EXPECT_EQ(ColourCount(32), 4294967296u);
    EXPECT_EQ(ColourCount(33), 0u);
    EXPECT_EQ(ColourCount(-1), 0u);
}

// ---- palettes ----

struct PaletteCase {
    const char* what;
    uint16_t bitCount;
    // The palette starts at 14 + infoSize, so a longer header moves it.
    int32_t infoSize;
    // As biClrUsed: 0 asks for as many entries as the bit count allows, and a larger number than
    // that is cut down to it.
    int32_t clrUsed;
    int stored;    // entries in the file
    int expected;  // entries taken from it
};

TEST_F(BitmapFormatTest, ReadPaletteTakesTheEntriesTheFileHoldsAndBlacksOutTheRest) {
    const PaletteCase cases[] = {
        {"8-bit, 16 used, rows at 118", 8, 40, 16, 16, 16},
        {"8-bit, full", 8, 40, 0, 256, 256},
        {"8-bit, 256 used", 8, 40, 256, 256, 256},
        {"8-bit, more used than bits allow", 8, 40, 300, 256, 256},
        {"4-bit", 4, 40, 0, 16, 16},
        {"1-bit", 1, 40, 0, 2, 2},
        {"8-bit behind a 124-byte header", 8, 124, 0, 256, 256},
        {"4-bit behind a 108-byte header, 5 used", 4, 108, 5, 5, 5},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::BitmapSpec spec;
        spec.width = 4;
        spec.height = 1;
        spec.bitCount = c.bitCount;
        spec.infoSize = c.infoSize;
        spec.clrUsed = c.clrUsed;
        spec.palette = test::TestPalette(c.stored);
        spec.rawData = {1, 2, 3, 4};
        const std::vector<uint8_t> bytes = test::EncodeBitmap(spec);
        folder.Write("PAL.BMP", bytes);

        ByteFile in;
        in.Open("PAL.BMP");
        ReadFileHeader(in, currentHeader.file);
        ReadInfoHeader(in, currentHeader.info);
        PaletteTable table;
        // The table is filled with a value no case expects, so an entry ReadPalette fails to write
        // is noticed.
        table.fill(PaletteEntry{9, 9, 9, 9});
        ReadPalette(in, currentHeader.info, table);
        // The position shows that the rest of a long header was skipped and no entry too many was
        // read. With a 108-byte header and 5 colours it is 14 + 108 + 20 = 142; with 300 colours
        // claimed at 8 bits it is 14 + 40 + 1024 = 1078.
        EXPECT_EQ(in.Position(), 14 + c.infoSize + 4 * c.expected);
        const std::vector<PaletteEntry> want = test::TestPalette(c.expected);
        // The whole table is checked, since entries past those taken from the file must be
        // cleared.
        for (int i = 0; i < 256; ++i) {
            const PaletteEntry expected = i < c.expected ? want[i] : PaletteEntry{};
            ASSERT_EQ(table[i], expected) << "entry " << i;
        }
        // The first byte of rawData is 1, so reading it back proves that bfOffBits leads to the
        // rows and not into the palette.
        in.Seek(currentHeader.file.bfOffBits);
        EXPECT_EQ(in.ReadByte(), 1) << "rows still found through bfOffBits";
        in.Close();
    }
}

TEST_F(BitmapFormatTest, ReadPaletteOfAShortFileIsAShortRead) {
    test::BitmapSpec spec;
    spec.width = 4;
    spec.height = 1;
    spec.palette = test::TestPalette(16);  // 8 bits, biClrUsed 0: 256 entries expected
    // After the headers the file holds 64 bytes of palette and these 4, far fewer than the 1024
    // that 256 entries take.
    spec.rawData = {1, 2, 3, 4};
    folder.Write("SHORT.BMP", test::EncodeBitmap(spec));
    ByteFile in;
    in.Open("SHORT.BMP");
    ReadFileHeader(in, currentHeader.file);
    ReadInfoHeader(in, currentHeader.info);
    PaletteTable table;
    EXPECT_EQ(EndCode([&] { ReadPalette(in, currentHeader.info, table); }), 100);
}

TEST_F(BitmapFormatTest, PicturesOfMoreThan8BitsHaveNoPalette) {
    test::BitmapSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bitCount = 24;
    // One pixel of three bytes, padded to the multiple of four that bitmap rows need.
    spec.rawData = {1, 2, 3, 0};
    folder.Write("TRUE.BMP", test::EncodeBitmap(spec));
    ByteFile in;
    in.Open("TRUE.BMP");
    ReadFileHeader(in, currentHeader.file);
    ReadInfoHeader(in, currentHeader.info);
    PaletteTable table;
    table.fill(PaletteEntry{9, 9, 9, 9});
    ReadPalette(in, currentHeader.info, table);
    // Nothing is read, so the file still stands behind the two headers, yet the table is cleared
    // all the same.
    EXPECT_EQ(in.Position(), 54);
    for (const PaletteEntry& entry : table) ASSERT_EQ(entry, PaletteEntry{});
}

// ---- refusals ----

TEST(RefusalReasonTest, NamesTheFileAndTheProblemOnOneLine) {
    // A header that is accepted as it stands. Each case changes a copy of it, so a refusal can
    // come only from the fields that case sets.
    BitmapInfoHeader good;
    good.biSize = 40;
    good.biWidth = 640;
    good.biHeight = 480;
    good.biBitCount = 8;
    struct Case {
        const char* what;
        std::function<void(BitmapInfoHeader&)> change;
        const char* mentions;  // empty: usable
    };
    // The cases sit on both sides of the limits: 4096 pixels wide is usable and 4097 is not, 1, 4
    // and 8 bits are usable but 2 and 24 are not, and a header may be longer than 40 bytes but not
    // 12 or 16.
    const std::vector<Case> cases = {
        {"usable 8-bit", [](BitmapInfoHeader&) {}, ""},
        {"usable RLE8", [](BitmapInfoHeader& i) { i.biCompression = 1; }, ""},
        {"usable 1-bit, 4096 wide", [](BitmapInfoHeader& i) { i.biBitCount = 1, i.biWidth = 4096; },
         ""},
        {"usable 4-bit, 1 wide, long header",
         [](BitmapInfoHeader& i) { i.biBitCount = 4, i.biWidth = 1, i.biSize = 124; }, ""},
        {"old header", [](BitmapInfoHeader& i) { i.biSize = 12; }, "12-byte header"},
        {"odd header", [](BitmapInfoHeader& i) { i.biSize = 16; }, "16-byte"},
        {"top-down", [](BitmapInfoHeader& i) { i.biHeight = -480; }, "top-down"},
        {"24-bit", [](BitmapInfoHeader& i) { i.biBitCount = 24; }, "24 bits per pixel"},
        {"2-bit", [](BitmapInfoHeader& i) { i.biBitCount = 2; }, "2 bits per pixel"},
        {"no width", [](BitmapInfoHeader& i) { i.biWidth = 0; }, "0 pixels wide"},
        {"too wide", [](BitmapInfoHeader& i) { i.biWidth = 4097; }, "4097 pixels wide"},
        {"RLE4", [](BitmapInfoHeader& i) { i.biCompression = 2; }, "RLE4"},
        {"bit fields", [](BitmapInfoHeader& i) { i.biCompression = 3; }, "compression"},
        {"odd compression", [](BitmapInfoHeader& i) { i.biCompression = -7; }, "type -7"},
        // The widest numbers.
        {"least header size", [](BitmapInfoHeader& i) { i.biSize = INT32_MIN; },
         "-2147483648-byte"},
        {"least width", [](BitmapInfoHeader& i) { i.biWidth = INT32_MIN; },
         "-2147483648 pixels wide"},
        {"least compression", [](BitmapInfoHeader& i) { i.biCompression = INT32_MIN; },
         "type -2147483648"},
        {"most bits", [](BitmapInfoHeader& i) { i.biBitCount = 65535; }, "65535 bits per pixel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapInfoHeader info = good;
        c.change(info);
        // The name has eight letters and a three-letter extension, the longest an 8.3 name can be,
        // which makes the length check below cover the longest line.
        const std::string reason = RefusalReason("ABCDEFGH.BMP", info);
        if (std::string(c.mentions).empty()) {
            EXPECT_EQ(reason, "");
            continue;
        }
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(reason.rfind("ABCDEFGH.BMP ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.mentions), std::string::npos) << reason;
        // Even with the widest numbers the message stays on one 80-column line.
        EXPECT_LT(reason.size(), 80u) << reason;
    }
}

}  // namespace
}  // namespace molvex
