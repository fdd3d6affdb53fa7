// The H command end to end: keys in, the hidden file's bytes, the screen and the
// console out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/font8x8.h"
#include "bitmap/bitmap_format.h"
#include "engine/hide_pipeline.h"
#include "palette/palette_store.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"
#include "tests/worked_example.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

using test::BitmapSpec;
using test::PixelRows;

constexpr int kEscape = 27;
constexpr char kCaption[] = " MOLVEX v2.0";

BitmapSpec EightBit(int width, const PixelRows& rows) {
    BitmapSpec spec;
    spec.width = width;
    spec.height = static_cast<int32_t>(rows.size());
    spec.rows = rows;
    return spec;
}

// The depth row of the worked example, its raised part at the given depth.
std::vector<uint8_t> ExampleDepthRow(uint8_t depth = 2) {
    std::vector<uint8_t> row = test::kExampleDepthRow;
    for (uint8_t& value : row) {
        if (value != 0) value = depth;
    }
    return row;
}

const std::vector<uint8_t>& kPatternRow = test::kExamplePatternRow;

class HideTest : public test::ProgramTest {
  protected:
    void Put(const std::string& name, const BitmapSpec& spec) const {
        folder.Write(name, test::EncodeBitmap(spec));
    }
    // Keys the depth preview's polls take, one per row, so that later typed-ahead
    // keys reach the build.
    void FeedPreview(int rows) {
        for (int i = 0; i < rows; ++i) platform.TypedAhead('a');
    }
    PixelRows OutputRows(int width, int rows) const {
        return test::RowsOf8BitFile(folder.Read("HIDDEN.BMP"), width, rows);
    }
};

// The worked example of the row synthesis, through the whole run: the menu's S and
// T dialogs pick the copy order and the hide type.
TEST_F(HideTest, WorkedExampleForEverySymmetryAndHideType) {
    Put("TORUS.BMP", EightBit(16, {test::kExampleDepthRow}));
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    for (const test::WorkedRow& example : test::kWorkedRows) {
        const char symmetryKey = example.symmetry == Symmetry::kLeftToRight   ? 'L'
                                 : example.symmetry == Symmetry::kRightToLeft ? 'R'
                                                                              : 'S';
        const char typeKey = example.invert ? 'I' : 'N';
        SCOPED_TRACE(std::string("symmetry ") + symmetryKey + ", type " + typeKey);
        HeadlessPlatform run;
        run.Keys(std::string{'S', symmetryKey, 'T', typeKey}).Keys("H0X").Keys("Q");
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(OutputRows(16, 1), PixelRows{example.row});
        EXPECT_EQ(folder.Read("HIDDEN.BMP").size(), 1078u + 16u);
        EXPECT_TRUE(settings.outputReady);
    }
}

bool CaptionCovers(int x, int y, int top, int size) {
    const int cell = 8 * size;
    const int character = x / cell;
    if (character >= 12 || y < top || y >= top + cell) return false;
    const Glyph8x8& glyph = GlyphFor(static_cast<unsigned char>(kCaption[character]));
    return (glyph[(y - top) / size] & (0x80 >> (x % cell / size))) != 0;
}

// A 330 x 210 picture in the 320 x 200 mode: the band is rows 169..209 and the
// caption (size 2) rows 191..206; columns 320 on and rows 200 on were never on the
// screen, so they keep the synthesised pattern. Each row ends with two pad bytes.
TEST_F(HideTest, CaptionBandAndPaddingOfAPictureLargerThanTheScreen) {
    constexpr int kWidth = 330, kHeight = 210, kTop = 191;
    Put("TORUS.BMP", EightBit(kWidth, test::MakeRows(kWidth, kHeight, [](int, int) { return 0; })));
    Put("PT1.BMP", EightBit(8, {{10, 11, 12, 13, 14, 15, 16, 17}}));
    platform.Keys("H0X").Keys("Q");
    ASSERT_EQ(Run(), 0);

    const std::vector<uint8_t> bytes = folder.Read("HIDDEN.BMP");
    ASSERT_EQ(bytes.size(), 1078u + kHeight * 332u);
    EXPECT_EQ(test::I32At(bytes, 2), 1078 + kHeight * 332);
    int captionPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        const size_t row = 1078 + static_cast<size_t>(kHeight - 1 - y) * 332;
        for (int x = 0; x < kWidth; ++x) {
            const bool stamped = y >= 169 && y < 200 && x < 320 && CaptionCovers(x, y, kTop, 2);
            captionPixels += stamped;
            const int expected = stamped ? 100 : 10 + (x + 4) % 8;
            ASSERT_EQ(bytes[row + x], expected) << "x " << x << " y " << y;
        }
        EXPECT_EQ(bytes[row + 330], bytes[row]) << "y " << y;
        EXPECT_EQ(bytes[row + 331], bytes[row + 1]) << "y " << y;
    }
    EXPECT_GT(captionPixels, 100);
}

// The caption's size follows the mode: 4 in the 640- and 800-wide modes, 5 in the
// two largest. A 350-row picture has the band at rows 281..349 and the caption's top
// at row 319 (318.5 rounded up); in 320 x 200 all of it is off the screen.
TEST_F(HideTest, CaptionSizeAndPlaceFollowTheModeAndTheHeight) {
    constexpr int kWidth = 400, kHeight = 350;
    Put("TORUS.BMP", EightBit(kWidth, test::MakeRows(kWidth, kHeight, [](int, int) { return 0; })));
    Put("PT1.BMP", EightBit(8, {{10, 11, 12, 13, 14, 15, 16, 17}}));
    const std::vector<std::pair<char, int>> modes = {{'0', 2}, {'1', 4}, {'5', 4},
                                                     {'3', 4}, {'4', 5}, {'6', 5}};
    for (const auto& [modeKey, size] : modes) {
        SCOPED_TRACE(std::string("mode ") + modeKey);
        HeadlessPlatform run;
        run.Keys(std::string{'H', modeKey, 'X', 'Q'});
        ASSERT_EQ(Run(), 0);
        const VideoModeSize screen = kVideoModes[modeKey - '0'];
        const PixelRows rows = OutputRows(kWidth, kHeight);
        int stampedPixels = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool stamped = y >= 281 && x < screen.width && y < screen.height &&
                                     CaptionCovers(x, y, 319, size);
                stampedPixels += stamped;
                ASSERT_EQ(rows[y][x], stamped ? 100 : 10 + (x + 4) % 8) << "x " << x << " y " << y;
            }
        }
        EXPECT_EQ(stampedPixels > 0, modeKey != '0');
    }
}

// Pattern rows are used bottom first and start again when the pattern runs out.
TEST_F(HideTest, AShortPatternRepeatsFromItsBottomRow) {
    // Pattern rows, top first: row values 30.., 20.., 10.. (bottom row 10..).
    Put("PT1.BMP", EightBit(8, test::MakeRows(8, 3, [](int x, int y) {
                                return static_cast<uint8_t>(10 * (3 - y) + x);
                            })));
    Put("TORUS.BMP", EightBit(16, test::MakeRows(16, 7, [](int, int) { return 0; })));
    platform.Keys("H0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    const PixelRows rows = OutputRows(16, 7);
    for (int fromBottom = 0; fromBottom < 7; ++fromBottom) {
        const int base = 10 * (fromBottom % 3 + 1);
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(rows[6 - fromBottom][x], base + (x + 4) % 8) << "row " << fromBottom;
        }
    }
}

// A run-length pattern ends with its end-of-bitmap pair; the rows after it start
// again from the pattern's bottom row rather than reusing whatever the buffer held.
TEST_F(HideTest, ARunLengthPatternStartsAgainAtItsEndOfBitmap) {
    BitmapSpec pattern;
    pattern.width = 8;
    pattern.height = 2;
    pattern.compression = 1;
    pattern.rawData = {8, 40, 0, 0, 8, 50, 0, 0, 0, 1};
    Put("PT1.BMP", pattern);
    Put("TORUS.BMP", EightBit(16, test::MakeRows(16, 5, [](int, int) { return 0; })));
    platform.Keys("H0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    const PixelRows rows = OutputRows(16, 5);
    const std::vector<int> fromBottom = {40, 50, 40, 50, 40};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(rows[4 - r], std::vector<uint8_t>(16, static_cast<uint8_t>(fromBottom[r])))
            << "row " << r << " from the bottom";
    }
}

// Rows of a coded depth image arrive in turn with coded pattern rows, each file
// keeping its own decoder state: a delta two rows up leaves the row it starts in and
// the next one flat, and past the depth image's end-of-bitmap the picture is flat.
TEST_F(HideTest, RunLengthDepthAndPatternKeepTheirOwnDecoderState) {
    BitmapSpec depth;
    depth.width = 16;
    depth.height = 4;
    depth.compression = 1;
    depth.rawData = {0, 2, 0, 2, 6, 0, 4, 2, 6, 0, 0, 1};
    Put("TORUS.BMP", depth);
    BitmapSpec pattern;
    pattern.width = 8;
    pattern.height = 1;
    pattern.compression = 1;
    pattern.rawData = {0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 1};
    Put("PT1.BMP", pattern);
    platform.Keys("SLH0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    const std::vector<uint8_t> flat = {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3};
    const std::vector<uint8_t> raised = {4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 0, 1, 2, 3};
    EXPECT_EQ(OutputRows(16, 4), (PixelRows{flat, raised, flat, flat}));
}

// Escape after the second row: the file is a valid bitmap of the two bottom rows,
// while the program still knows the picture's full height.
TEST_F(HideTest, EscapeMidBuildLeavesAValidBitmapOfTheCompletedRows) {
    const PixelRows depth = test::MakeRows(16, 6, [](int x, int y) {
        return static_cast<uint8_t>(y == 5 && x >= 6 && x <= 9 ? 2 : 0);
    });
    Put("TORUS.BMP", EightBit(16, depth));
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    platform.Keys("SLH0");
    FeedPreview(6);
    platform.TypedAhead('a').TypedAhead(kEscape).Keys("X").Keys("Q");
    ASSERT_EQ(Run(), 0);

    const std::vector<uint8_t> bytes = folder.Read("HIDDEN.BMP");
    ASSERT_EQ(bytes.size(), 1078u + 2 * 16u);
    EXPECT_EQ(test::I32At(bytes, 2), 1078 + 32);  // bfSize
    EXPECT_EQ(test::I32At(bytes, 22), 2);         // biHeight
    EXPECT_EQ(test::I32At(bytes, 34), 32);        // biSizeImage
    const PixelRows rows = test::RowsOf8BitFile(bytes, 16, 2);
    EXPECT_EQ(rows[1], (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 0, 1, 2, 3}));
    EXPECT_EQ(rows[0], (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}));
    EXPECT_EQ(currentHeader.info.biHeight, 6);
    EXPECT_EQ(currentHeader.file.bfSize, 1078 + 32);
    EXPECT_TRUE(settings.outputReady);
    EXPECT_FALSE(settings.abortRequested);
}

// Escape during the depth preview only shortens the preview.
TEST_F(HideTest, EscapeDuringThePreviewStillBuildsEveryRow) {
    Put("TORUS.BMP", EightBit(16, test::MakeRows(16, 6, [](int, int) { return 0; })));
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    platform.Keys("H0").TypedAhead(kEscape).Keys("X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    const PixelRows rows = OutputRows(16, 6);
    for (const auto& row : rows) {
        EXPECT_EQ(row, (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}));
    }
    EXPECT_EQ(folder.Read("HIDDEN.BMP").size(), 1078u + 6 * 16u);
}

// The output's headers, field by field, from a depth image whose own are unlike
// them: run-length coded, a 124-byte info header, 16 colours in use.
TEST_F(HideTest, OutputHeadersAndPaletteFollowTheFileTable) {
    BitmapSpec depth;
    depth.width = 10;
    depth.height = 3;
    depth.compression = 1;
    depth.infoSize = 124;
    depth.clrUsed = 16;
    depth.clrImportant = 256;
    depth.reserved1 = 7;
    depth.reserved2 = 9;
    depth.xPelsPerMeter = 2835;
    depth.yPelsPerMeter = 1234;
    depth.palette = test::TestPalette(16);
    depth.rawData = {10, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 1};
    Put("TORUS.BMP", depth);
    BitmapSpec pattern = EightBit(8, {{20, 21, 22, 23, 24, 25, 26, 27}});
    pattern.palette = test::TestPalette(256);
    Put("PT1.BMP", pattern);
    platform.Keys("H0OX").Keys("Q");
    ASSERT_EQ(Run(), 0);

    const std::vector<uint8_t> bytes = folder.Read("HIDDEN.BMP");
    ASSERT_EQ(bytes.size(), 1078u + 3 * 12u);
    EXPECT_EQ(test::U16At(bytes, 0), 0x4D42);
    EXPECT_EQ(test::I32At(bytes, 2), 1078 + 36);  // bfSize
    EXPECT_EQ(test::U16At(bytes, 6), 7);
    EXPECT_EQ(test::U16At(bytes, 8), 9);
    EXPECT_EQ(test::I32At(bytes, 10), 1078);  // bfOffBits
    EXPECT_EQ(test::I32At(bytes, 14), 40);    // biSize
    EXPECT_EQ(test::I32At(bytes, 18), 10);
    EXPECT_EQ(test::I32At(bytes, 22), 3);
    EXPECT_EQ(test::U16At(bytes, 26), 1);
    EXPECT_EQ(test::U16At(bytes, 28), 8);
    EXPECT_EQ(test::I32At(bytes, 30), 0);   // biCompression
    EXPECT_EQ(test::I32At(bytes, 34), 36);  // biSizeImage
    EXPECT_EQ(test::I32At(bytes, 38), 2835);
    EXPECT_EQ(test::I32At(bytes, 42), 1234);
    EXPECT_EQ(test::I32At(bytes, 46), 0);    // 16 in use would not describe 256 entries
    EXPECT_EQ(test::I32At(bytes, 50), 256);  // biClrImportant
    // O gave the screen the pattern's palette, which the file stores.
    const auto colours = test::TestPalette(256);
    for (int i = 0; i < 256; ++i) {
        const size_t at = 54 + 4 * static_cast<size_t>(i);
        ASSERT_EQ(bytes[at], colours[i].blue) << i;
        ASSERT_EQ(bytes[at + 1], colours[i].green) << i;
        ASSERT_EQ(bytes[at + 2], colours[i].red) << i;
        ASSERT_EQ(bytes[at + 3], 0) << i;
    }
    const std::vector<uint8_t> row = {24, 25, 26, 27, 20, 21, 22, 23, 24, 25, 24, 25};
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(std::equal(row.begin(), row.end(), bytes.begin() + 1078 + 12 * r)) << r;
    }
}

TEST_F(HideTest, AZeroHeightPictureGivesHeadersAndPaletteOnly) {
    BitmapSpec depth = EightBit(16, {});
    Put("TORUS.BMP", depth);
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    platform.Keys("H0").Keys("1X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    const std::vector<uint8_t> bytes = folder.Read("HIDDEN.BMP");
    ASSERT_EQ(bytes.size(), 1078u);
    EXPECT_EQ(test::I32At(bytes, 2), 1078);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(bytes[54 + 4 * i + 2], screenPalette[i].red) << i;
        ASSERT_EQ(bytes[54 + 4 * i + 1], screenPalette[i].green) << i;
        ASSERT_EQ(bytes[54 + 4 * i], screenPalette[i].blue) << i;
    }
    EXPECT_TRUE(settings.outputReady);
}

// 1- and 4-bit depth images and patterns are unpacked; the output is 8-bit.
struct PackedCase {
    const char* name;
    uint16_t depthBits;
    std::vector<uint8_t> depthRow;
    uint16_t patternBits;
    std::vector<uint8_t> patternRow;
    std::vector<uint8_t> expected;
};

TEST_F(HideTest, PackedDepthImagesAndPatternsAreUnpacked) {
    const std::vector<PackedCase> cases = {
        {"4-bit depth, 4-bit pattern",
         4,
         ExampleDepthRow(2),
         4,
         kPatternRow,
         {4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 0, 1, 2, 3}},
        {"1-bit depth, 8-bit pattern",
         1,
         ExampleDepthRow(1),
         8,
         kPatternRow,
         {4, 5, 6, 7, 0, 1, 2, 3, 4, 6, 7, 0, 1, 1, 2, 3}},
        {"8-bit depth, 1-bit pattern",
         8,
         std::vector<uint8_t>(16, 0),
         1,
         {1, 0, 1, 1, 0, 0, 1, 0},
         {0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1}},
    };
    for (const PackedCase& packed : cases) {
        SCOPED_TRACE(packed.name);
        BitmapSpec depth = EightBit(16, {packed.depthRow});
        depth.bitCount = packed.depthBits;
        Put("TORUS.BMP", depth);
        BitmapSpec pattern = EightBit(8, {packed.patternRow});
        pattern.bitCount = packed.patternBits;
        pattern.palette = test::TestPalette(1 << packed.patternBits);
        Put("PT1.BMP", pattern);
        HeadlessPlatform run;
        // A random palette, then the file palette: every entry the pattern lacks
        // becomes black, since the output has 256 colours.
        run.Keys("SLH0").Keys("1OX").Keys("Q");
        ASSERT_EQ(Run(), 0);
        const std::vector<uint8_t> bytes = folder.Read("HIDDEN.BMP");
        ASSERT_EQ(bytes.size(), 1078u + 16u);
        EXPECT_EQ(test::U16At(bytes, 28), 8);
        EXPECT_EQ(test::RowsOf8BitFile(bytes, 16, 1), PixelRows{packed.expected});
        const auto colours = test::TestPalette(1 << packed.patternBits);
        for (int i = 0; i < 256; ++i) {
            const PaletteEntry want =
                i < static_cast<int>(colours.size()) ? colours[i] : PaletteEntry{};
            const size_t at = 54 + 4 * static_cast<size_t>(i);
            ASSERT_EQ((PaletteEntry{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]}), want)
                << "entry " << i;
        }
        EXPECT_EQ(currentHeader.info.biBitCount, 8);
    }
}

// Files the run cannot use are refused on the text screen, before graphics starts
// and before anything is written; the menu comes back.
struct RefusalCase {
    const char* name;
    void (*spoil)(BitmapSpec&);
};

const std::vector<RefusalCase> kRefusals = {
    {"top-down", [](BitmapSpec& s) { s.height = -s.height; }},
    {"24 bits per pixel",
     [](BitmapSpec& s) {
         s.bitCount = 24;
         s.rawData.assign(64, 0);
     }},
    {"2 bits per pixel",
     [](BitmapSpec& s) {
         s.bitCount = 2;
         s.rawData.assign(64, 0);
     }},
    {"width 0", [](BitmapSpec& s) { s.width = 0; }},
    {"width 4097", [](BitmapSpec& s) { s.width = 4097; }},
    {"RLE4 coding", [](BitmapSpec& s) { s.compression = 2; }},
    {"12-byte info header", [](BitmapSpec& s) { s.infoSize = 12; }},
};

TEST_F(HideTest, UnusableDepthImagesAndPatternsAreRefusedBeforeGraphics) {
    for (const bool spoilPattern : {false, true}) {
        for (const RefusalCase& refusal : kRefusals) {
            SCOPED_TRACE(std::string(spoilPattern ? "pattern " : "depth image ") + refusal.name);
            BitmapSpec depth = EightBit(16, {ExampleDepthRow()});
            BitmapSpec pattern = EightBit(8, {kPatternRow});
            refusal.spoil(spoilPattern ? pattern : depth);
            Put("TORUS.BMP", depth);
            Put("PT1.BMP", pattern);
            std::filesystem::remove(folder.Path() / "HIDDEN.BMP");
            const BitmapInfoHeader info =
                test::InfoHeaderAsRead(test::EncodeBitmap(spoilPattern ? pattern : depth));

            HeadlessPlatform run;
            run.Keys("H").Key(' ').Keys("Q");
            ASSERT_EQ(Run(), 0);
            const std::string reason = RefusalReason(spoilPattern ? "PT1.BMP" : "TORUS.BMP", info);
            ASSERT_FALSE(reason.empty());
            EXPECT_NE(run.Transcript().find(reason), std::string::npos) << run.Transcript();
            EXPECT_EQ(run.Transcript().find("Select Video Mode:"), std::string::npos);
            EXPECT_FALSE(folder.Exists("HIDDEN.BMP"));
            EXPECT_FALSE(settings.outputReady);
            EXPECT_EQ(run.KeysLeft(), 0);
        }
    }
}

// The repeat width cannot be set outside the pattern through the menu once the
// pattern is chosen, but the file can change under it: the run checks again.
TEST_F(HideTest, ARepeatWidthOutsideThePatternIsRefused) {
    Put("TORUS.BMP", EightBit(16, {ExampleDepthRow()}));
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    for (const int16_t repeat : {0, -3, 9}) {
        SCOPED_TRACE(repeat);
        HeadlessPlatform run;
        ResetProgramState();
        settings.inputName = "TORUS.BMP";
        settings.patternName = "PT1.BMP";
        settings.outputName = "HIDDEN.BMP";
        settings.symmetry = "SYMM";
        settings.hideType = "NORMAL";
        settings.zScale = 1;
        settings.repeatScale = repeat;
        run.Keys(" ");
        HideImage(settings.inputName, settings.patternName, settings.outputName);
        EXPECT_NE(run.Transcript().find("Repeat Scale " + std::to_string(repeat)),
                  std::string::npos)
            << run.Transcript();
        EXPECT_FALSE(GraphicsActive());
        EXPECT_FALSE(folder.Exists("HIDDEN.BMP"));
        EXPECT_EQ(run.KeysLeft(), 0);
    }
}

// An output named like an input (or another name of the same file) would empty
// that input before it is read.
TEST_F(HideTest, AnOutputThatNamesAnInputIsRefusedAndNothingIsTouched) {
    const auto depth = test::EncodeBitmap(EightBit(16, {ExampleDepthRow()}));
    const auto pattern = test::EncodeBitmap(EightBit(8, {kPatternRow}));
    folder.Write("TORUS.BMP", depth);
    folder.Write("PT1.BMP", pattern);
    std::filesystem::create_symlink("PT1.BMP", folder.Path() / "LINK.BMP");
    for (const char* output : {"torus.bmp", "Pt1.Bmp", "./TORUS.BMP", "LINK.BMP"}) {
        SCOPED_TRACE(output);
        HeadlessPlatform run;
        run.Keys("CO").Line(output).Keys("H").Key(' ').Keys("Q");
        ASSERT_EQ(Run(), 0);
        EXPECT_NE(run.Transcript().find("Output file " + std::string(output)), std::string::npos)
            << run.Transcript();
        EXPECT_EQ(run.Transcript().find("Select Video Mode:"), std::string::npos);
        EXPECT_EQ(folder.Read("TORUS.BMP"), depth);
        EXPECT_EQ(folder.Read("PT1.BMP"), pattern);
        EXPECT_FALSE(settings.outputReady);
        EXPECT_EQ(run.KeysLeft(), 0);
    }
}

// NUL discards the output while the picture is still made and shown.
TEST_F(HideTest, TheNullOutputIsBuiltAndDiscarded) {
    Put("TORUS.BMP", EightBit(16, PixelRows(4, ExampleDepthRow())));
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    platform.Keys("CO").Line("nul").Keys("SLH0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(settings.outputReady);
    EXPECT_FALSE(folder.Exists("nul"));
    EXPECT_FALSE(folder.Exists("HIDDEN.BMP"));
    const std::vector<uint8_t> expected = {4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 0, 1, 2, 3};
    for (int x = 0; x < 16; ++x) EXPECT_EQ(ScreenBuffer().At(x, 3), expected[x]) << x;
}

// D then O: before a hide the notice, after it the hidden picture itself.
TEST_F(HideTest, DisplayOutputShowsTheNoticeBeforeAHideAndThePictureAfter) {
    const PixelRows depth = test::MakeRows(16, 4, [](int x, int y) {
        return static_cast<uint8_t>(x >= 6 && x <= 9 && y % 2 == 0 ? 2 : 0);
    });
    Put("TORUS.BMP", EightBit(16, depth));
    Put("PT1.BMP", EightBit(8, {kPatternRow}));
    platform.Keys("DO").Key(' ').Keys("SLH0X").Keys("DO0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_NE(platform.Transcript().find("Hidden Output File Has Not Been Created Yet!!"),
              std::string::npos);
    const PixelRows output = OutputRows(16, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(ScreenBuffer().At(x, y), output[y][x]) << x << "," << y;
        }
    }
    EXPECT_EQ(output[0], (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 0, 1, 2, 3}));
    EXPECT_EQ(output[1], (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace molvex
