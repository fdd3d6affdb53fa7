// The I command: a bitmap's headers with their verdicts and its palette, and the
// colour-map listing, driven through the menu keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

using test::TrimRight;

using test::BitmapSpec;

// Splits at '\n' only. A final newline adds no empty last entry, while a blank line inside the
// text stays as an empty string, so positions in the result match printed lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string PaletteLine(int index, const PaletteEntry& entry) {
    // Each number takes at least three columns, so entry 0 of the test palette gives "Col:  0 R:
    // 0 G:255 B:  0". That is 25 characters, well inside the buffer.
    char line[64];
    std::snprintf(line, sizeof line, "Col:%3d R:%3d G:%3d B:%3d", index, entry.red, entry.green,
                  entry.blue);
    return line;
}

class FileInfoTest : public test::ProgramTest {
  protected:
    // I, then I for the input file; one key after the headers, one after the palette.
    int ShowInput(const BitmapSpec& spec) {
        // The file must be in the folder before Run() starts. The two pauses answered here fit a
        // file whose palette is listed; BitCountTest sends its own keys because deeper files pause
        // only once.
        folder.Write("TORUS.BMP", test::EncodeBitmap(spec));
        platform.Keys("II").Keys("  ").Keys("Q");
        return Run();
    }
    // The transcript keeps lines that have already scrolled off the screen, which is why long
    // palette listings are checked here and not on a ScreenAt() snapshot.
    std::vector<std::string> Lines() const { return SplitLines(platform.Transcript()); }
    // The transcript's lines from the first that starts with start.
    std::vector<std::string> LinesFrom(const std::string& start) const {
        // Held in a local because Lines() returns a new vector on every call, and both iterators
        // must belong to the same one. When no line matches, the result is empty, so callers
        // assert its size before indexing.
        std::vector<std::string> lines = Lines();
        auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with(start); });
        return std::vector<std::string>(at, lines.end());
    }
    std::vector<std::string> PaletteLines() const {
        std::vector<std::string> listed;
        for (const std::string& line : Lines()) {
            // Matches the padded lines of a bitmap's palette as well as the unpadded ones of a
            // colour map. The colon keeps out text such as "Color Map".
            if (line.starts_with("Col:")) listed.push_back(line);
        }
        return listed;
    }
    // Compares whole lines, trailing spaces included, so an expected string must reproduce them
    // exactly.
    bool TranscriptHas(const std::string& line) const {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// An 8-bit picture with a full palette. Its size works out as 14 + 40 bytes of headers, 256 * 4 =
// 1024 of palette and 640 * 480 = 307200 of pixels, 308278 in all.
BitmapSpec GeneratedStyle640x480() {
    BitmapSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.clrUsed = 256;
    spec.palette = test::TestPalette(256);
    // The cast keeps the low eight bits, so the pixel at x = 255, y = 1 has the value 0.
    spec.rows = test::MakeRows(640, 480, [](int x, int y) { return static_cast<uint8_t>(x + y); });
    return spec;
}

TEST_F(FileInfoTest, GeneratedStyleFileLineByLineThenItsPalette) {
    ASSERT_EQ(ShowInput(GeneratedStyle640x480()), 0);

    // The sizes depend on each other: 14 + 40 + 1024 gives the image offset 1078, and 1078 +
    // 307200 gives the file size 308278. Changing the picture or its palette means changing
    // several lines here.
    const std::vector<std::string> header = {
        "Information about File: TORUS.BMP 640x480x256",
        std::string(76, '-'),
        "File Size: 308278",
        "File Type: BM (BitMap)",
        "Type Of BMP (# Bits/Pixel): 8 (256-Color) Correct Format for MOLVEX",
        "Compression Scheme: 0 (None)",
        "Reserved1: 0",
        "Reserved2: 0",
        "Size Of File Header: 14",
        "Size Of Info Header: 40",
        "Size Of Color Info: 1024",
        "Image Offset: 1078",
        "Structure Size: 40",
        "Picture Width: 640",
        "Picture Height: 480",
        "# Color Planes: 1",
        "---The Following Values are Frequently MisReported---",
        "Image Size - # BitMap Bytes: 307200",
        "Horiz Resolution: 0",
        "Vert Resolution: 0",
        "# Colors Used: 256",
        "Important Colors: 0",
        "RGB Values to Follow: Be Prepared to Hit the <Pause> Key",
    };
    // Reads: the menu's I, the chooser, after the headers, after the palette, Q.
    const ConsoleBuffer& headersShown = ScreenAt(2);
    // Console rows count from 1 and the vector from 0, hence the + 1. The 23 lines fill rows 1 to
    // 23, and row 24 has to be still empty while the program waits.
    for (size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(TrimRight(headersShown.RowText(static_cast<int>(i) + 1)), header[i])
            << "row " << i + 1;
    }
    EXPECT_EQ(TrimRight(headersShown.RowText(24)), "") << "the palette waits for a key";

    const std::vector<std::string> shown = LinesFrom("Information about File: TORUS.BMP");
    // The loop below reads up to shown[23 + 255], so at least 279 lines must be there before
    // anything is indexed.
    ASSERT_GE(shown.size(), header.size() + 256);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 23), header);
    const std::vector<PaletteEntry> palette = test::TestPalette(256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(shown[23 + i], PaletteLine(i, palette[i]));
    // Literal lines pin the format and the values without going through PaletteLine(). In the
    // three entries red is 7 * i modulo 256, green 255 - i and blue i: for 37, 259 wraps to 3, and
    // 255 - 37 is 218.
    EXPECT_EQ(shown[23], "Col:  0 R:  0 G:255 B:  0");
    EXPECT_EQ(shown[23 + 37], "Col: 37 R:  3 G:218 B: 37");
    EXPECT_EQ(shown[23 + 255], "Col:255 R:249 G:  0 B:255");
    EXPECT_EQ(PaletteLines().size(), 256u);
    // The listing scrolled: the last entry stands above the cursor's row.
    EXPECT_EQ(TrimRight(ScreenAt(3).RowText(24)), "Col:255 R:249 G:  0 B:255");

    // The next graphics command offers this picture's size and palette.
    EXPECT_EQ(currentHeader.info.biWidth, 640);
    EXPECT_EQ(currentHeader.info.biHeight, 480);
    EXPECT_EQ(filePalette[37], palette[37]);
}

// Four bits give 16 colours, so the first line ends in x16, the colour info is 16 * 4 = 64 bytes,
// and the listing stops after entry 15 instead of going on to 255.
TEST_F(FileInfoTest, FourBitFile) {
    BitmapSpec spec;
    spec.width = 10;
    spec.height = 6;
    spec.bitCount = 4;
    spec.palette = test::TestPalette(16);
    // x runs from 0 to 9 here, so each value fits a four-bit pixel.
    spec.rows = test::MakeRows(10, 6, [](int x, int) { return static_cast<uint8_t>(x); });
    ASSERT_EQ(ShowInput(spec), 0);

    const std::vector<std::string> shown = LinesFrom("Information about File: TORUS.BMP");
    ASSERT_GE(shown.size(), 23u);
    EXPECT_EQ(shown[0], "Information about File: TORUS.BMP 10x6x16");
    EXPECT_EQ(shown[4],
              "Type Of BMP (# Bits/Pixel): 4 (16-Color) *MUST BE CONVERTED TO 256 FOR MOLVEX*");
    EXPECT_EQ(shown[10], "Size Of Color Info: 64");
    const std::vector<std::string> listed = PaletteLines();
    ASSERT_EQ(listed.size(), 16u);
    EXPECT_EQ(listed.front(), "Col:  0 R:  0 G:255 B:  0");
    EXPECT_EQ(listed.back(), "Col: 15 R:105 G:240 B: 15");
}

TEST_F(FileInfoTest, FileWithoutTheSignatureShowsOnlyTheTypeLabel) {
    BitmapSpec spec = GeneratedStyle640x480();
    // The low byte comes first in the file: 0x42 is 'B' and 0x41 is 'A'. Only the second letter
    // differs from a real "BM".
    spec.type = 0x4142;  // "BA"
    ASSERT_EQ(ShowInput(spec), 0);
    const std::vector<std::string> shown = LinesFrom("Information about File: TORUS.BMP");
    ASSERT_GE(shown.size(), 23u + 256u);
    // The label keeps its trailing space because transcript lines are not trimmed. The other
    // headers and all 256 palette lines must still follow, so a wrong signature does not stop the
    // listing.
    EXPECT_EQ(shown[3], "File Type: ");
    EXPECT_EQ(shown[4], "Type Of BMP (# Bits/Pixel): 8 (256-Color) Correct Format for MOLVEX");
    EXPECT_EQ(shown[2], "File Size: 308278");
    EXPECT_EQ(PaletteLines().size(), 256u);
}

// Each parameter pairs the compression number written into the header with the complete line
// expected for it. The number is signed so that -1 can be tried.
class CompressionVerdictTest
    : public FileInfoTest,
      public ::testing::WithParamInterface<std::pair<int32_t, const char*>> {};

TEST_P(CompressionVerdictTest, LineShowsTheNumberAndItsVerdict) {
    BitmapSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.compression = GetParam().first;
    // Two bytes are fewer than the eight an uncompressed 4 by 2 picture takes at 8 bits per pixel.
    // The expected exit code is still 0, because the listing does not need the whole picture.
    spec.rawData = {0, 0};
    ASSERT_EQ(ShowInput(spec), 0);
    EXPECT_TRUE(TranscriptHas(GetParam().second)) << GetParam().second;
}

// Only 0 and 1 have a name of their own; a larger number and a negative one both get the unknown
// verdict, with the number printed signed. The two spaces ending the RLE line are part of the
// expected output.
INSTANTIATE_TEST_SUITE_P(
    FileInfo, CompressionVerdictTest,
    ::testing::Values(
        std::pair{0, "Compression Scheme: 0 (None)"},
        std::pair{1, "Compression Scheme: 1 (RLE Compression)  "},
        std::pair{2,
                  "Compression Scheme: 2 (Unknown Compression) *MUST BE (NONE) OR (RLE) FOR "
                  "MOLVEX*"},
        std::pair{-1,
                  "Compression Scheme: -1 (Unknown Compression) *MUST BE (NONE) OR (RLE) "
                  "FOR MOLVEX*"}));

// The colour count is two to the power of bitCount and the colour info four times that, as long as
// the count can be shown. Both are kept as text because the 32-bit case expects 4294967296 and
// 17179869184, which do not fit in 32 bits.
struct BitCountCase {
    uint16_t bitCount;
    const char* typeLine;
    const char* colours;  // on the first line
    const char* colourInfo;
    // Number of "Col:" lines expected. Zero also means that the program does not pause after a
    // palette, and the test chooses its keys by this.
    size_t listed;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BitCountCase. Failures then name the bit count instead of dumping the struct's bytes.
void PrintTo(const BitCountCase& c, std::ostream* out) {
    *out << c.bitCount << " bits";
}

class BitCountTest : public FileInfoTest, public ::testing::WithParamInterface<BitCountCase> {};

TEST_P(BitCountTest, VerdictColourCountAndPaletteLines) {
    const BitCountCase& c = GetParam();
    BitmapSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.bitCount = c.bitCount;
    // Enough for the deepest case: at 40 bits a row of two pixels takes 10 bytes, padded to 12, so
    // two rows need 24.
    spec.rawData = std::vector<uint8_t>(32, 0);
    folder.Write("TORUS.BMP", test::EncodeBitmap(spec));
    // Deeper files list no palette and so wait for one key only: Q must reach the menu.
    platform.Keys("II").Keys(c.listed == 0 ? " " : "  ").Keys("Q");
    ASSERT_EQ(Run(), 0);

    const std::vector<std::string> shown = LinesFrom("Information about File: TORUS.BMP");
    ASSERT_GE(shown.size(), 23u);
    EXPECT_EQ(shown[0], std::string("Information about File: TORUS.BMP 2x2x") + c.colours);
    EXPECT_EQ(shown[4], c.typeLine);
    EXPECT_EQ(shown[10], c.colourInfo);
    // The announcement of the RGB values is expected even for the deep files, which then list
    // none.
    EXPECT_EQ(shown[22], "RGB Values to Follow: Be Prepared to Hit the <Pause> Key");
    EXPECT_EQ(PaletteLines().size(), c.listed);
}

// Depths of 1 and 2 bits list 2 and 4 entries; 24 bits and more list nothing. At 24 bits the sizes
// are 16777216 and four times that, 67108864. At 40 bits the expected count is 0, not two to the
// power of 40, and the colour info follows as 0.
INSTANTIATE_TEST_SUITE_P(
    FileInfo, BitCountTest,
    ::testing::Values(
        BitCountCase{
            1, "Type Of BMP (# Bits/Pixel): 1 (2-Color) *MUST BE CONVERTED TO 256 FOR MOLVEX*", "2",
            "Size Of Color Info: 8", 2},
        BitCountCase{
            2, "Type Of BMP (# Bits/Pixel): 2 (Unknown) *MUST BE CONVERTED TO 256 FOR MOLVEX*", "4",
            "Size Of Color Info: 16", 4},
        BitCountCase{
            24, "Type Of BMP (# Bits/Pixel): 24 (Unknown) *MUST BE CONVERTED TO 256 FOR MOLVEX*",
            "16777216", "Size Of Color Info: 67108864", 0},
        BitCountCase{
            32, "Type Of BMP (# Bits/Pixel): 32 (Unknown) *MUST BE CONVERTED TO 256 FOR MOLVEX*",
            "4294967296", "Size Of Color Info: 17179869184", 0},
        BitCountCase{
            40, "Type Of BMP (# Bits/Pixel): 40 (Unknown) *MUST BE CONVERTED TO 256 FOR MOLVEX*",
            "0", "Size Of Color Info: 0", 0}));

// The same bit pattern reads differently by field: 65535 in the 16-bit reserved and planes fields
// must not turn into -1, while the 32-bit height, resolution and important colours must keep their
// minus sign.
TEST_F(FileInfoTest, SignedFieldsShowTheirSignAndSixteenBitFieldsAreUnsigned) {
    BitmapSpec spec;
    spec.width = 4;
    spec.height = -2;
    spec.reserved1 = 65535;
    spec.planes = 65535;
    spec.xPelsPerMeter = -1;
    spec.clrImportant = -7;
    // Two rows of four one-byte pixels. The height of -2 carries a sign, but the picture still has
    // two rows.
    spec.rawData = std::vector<uint8_t>(8, 0);
    ASSERT_EQ(ShowInput(spec), 0);
    const std::vector<std::string> shown = LinesFrom("Information about File: TORUS.BMP");
    ASSERT_GE(shown.size(), 23u);
    EXPECT_EQ(shown[0], "Information about File: TORUS.BMP 4x-2x256");
    EXPECT_EQ(shown[6], "Reserved1: 65535");
    EXPECT_EQ(shown[14], "Picture Height: -2");
    EXPECT_EQ(shown[15], "# Color Planes: 65535");
    EXPECT_EQ(shown[18], "Horiz Resolution: -1");
    EXPECT_EQ(shown[21], "Important Colors: -7");
}

// The offset 118 is 54 bytes of headers plus 16 * 4 of palette. The listing still runs to 256
// entries, with those past the stored 16 in black.
TEST_F(FileInfoTest, ShortPaletteIsReadAsTheViewerReadsItAndTheRestListedBlack) {
    BitmapSpec spec;
    spec.width = 4;
    spec.height = 4;
    spec.clrUsed = 16;
    spec.palette = test::TestPalette(16);
    spec.rows = test::MakeRows(4, 4, [](int, int) { return uint8_t{3}; });
    ASSERT_EQ(ShowInput(spec), 0);
    EXPECT_TRUE(TranscriptHas("Image Offset: 118"));
    const std::vector<std::string> listed = PaletteLines();
    ASSERT_EQ(listed.size(), 256u);
    EXPECT_EQ(listed[15], "Col: 15 R:105 G:240 B: 15");
    // The pixels all have the value 3 and start right behind entry 15. Reading past the image
    // offset would show up here as R:  3 G:  3 B:  3.
    EXPECT_EQ(listed[16], "Col: 16 R:  0 G:  0 B:  0");
    EXPECT_EQ(listed[255], "Col:255 R:  0 G:  0 B:  0");
}

// The palette starts at 14 + 124 = 138 instead of 54. Entry 1 listed as 7, 254, 1 shows that the
// extra header bytes were skipped, while "Size Of Info Header" stays at 40 whatever the file says.
TEST_F(FileInfoTest, LongInfoHeaderIsShownAsReadWithThePaletteBehindIt) {
    BitmapSpec spec = GeneratedStyle640x480();
    spec.width = 8;
    spec.height = 2;
    spec.infoSize = 124;
    // Rebuilt because the borrowed spec carries rows for 640 by 480, which no longer match the
    // smaller width and height.
    spec.rows = test::MakeRows(8, 2, [](int x, int) { return static_cast<uint8_t>(x); });
    ASSERT_EQ(ShowInput(spec), 0);
    EXPECT_TRUE(TranscriptHas("Structure Size: 124"));
    EXPECT_TRUE(TranscriptHas("Size Of Info Header: 40"));
    EXPECT_TRUE(TranscriptHas("Col:  1 R:  7 G:254 B:  1"));
}

// No bitmap is written, so the input name is NUL. The keys equal those of ShowInput(): a run that
// got past the headers could reach Q and return 0, which the expected 100 rules out.
TEST_F(FileInfoTest, NulInputEndsWithTheRuntimeErrorReportAtTheHeaders) {
    platform.Keys("II").Keys("  Q");
    EXPECT_EQ(Run(), 100);
    EXPECT_EQ(settings.inputName, "NUL");
    EXPECT_TRUE(ConsoleShows("Runtime error 100 at "));
    EXPECT_EQ(platform.Transcript().find("File Size:"), std::string::npos);
}

TEST_F(FileInfoTest, PaletteCutShortEndsWithTheRuntimeErrorReportBeforePrinting) {
    BitmapSpec spec;
    spec.width = 4;
    spec.height = 4;
    // Gives 64 bytes of palette where 1024 are to be read. Unlike the short palette with clrUsed =
    // 16, nothing in this spec announces the smaller number.
    spec.palette = test::TestPalette(16);  // an 8-bit file needs 256
    EXPECT_EQ(ShowInput(spec), 100);
    EXPECT_TRUE(ConsoleShows("Runtime error 100 at "));
    // The palette is read before the header lines are printed, so a failure there leaves no
    // half-finished listing.
    EXPECT_EQ(platform.Transcript().find("File Size:"), std::string::npos);
}

class ColorMapListingTest : public FileInfoTest {
  protected:
    // Writes the map, then sets two palette entries between the reset and the run, so that the
    // listing starts from known values. Entry 1 shows what a map line overwrites, and entry 3 what
    // a shorter map leaves alone. One pause is answered, as no headers come first.
    int ListMap(const std::string& text) {
        folder.Write("MOL1.MAP", text);
        platform.Keys("IC").Keys(" ").Keys("Q");
        ResetProgramState();
        screenPalette[1] = PaletteEntry{.blue = 9, .green = 9, .red = 9, .reserved = 77};
        screenPalette[3] = PaletteEntry{.blue = 40, .green = 50, .red = 60, .reserved = 0};
        return RunProgram();
    }
    // What follows the chooser on the screen when the listing waits.
    std::vector<std::string> ListedRows() const {
        std::vector<std::string> rows;
        // The chooser takes rows 1 to 8, so the listing starts at row 9 and ends at the first
        // empty row. This works only while the listing fits on the screen; longer ones are checked
        // with PaletteLines().
        for (int row = 9; row <= kConsoleRows; ++row) {
            std::string text = TrimRight(ScreenAt(2).RowText(row));
            if (text.empty()) break;
            rows.push_back(text);
        }
        return rows;
    }
};

TEST_F(ColorMapListingTest, ThreeLinesFollowTheChooserUnpadded) {
    ASSERT_EQ(ListMap("10 20 30\r\n1 2 3\r\n255 0 128\r\n"), 0);
    const std::vector<std::string> heading = {"Information about File:",
                                              "",
                                              "Select a file:",
                                              "--------------",
                                              "(I)nput",
                                              "(P)attern",
                                              "(O)utput",
                                              "(C)olor Map"};
    ExpectRows(ScreenAt(2), heading);
    EXPECT_EQ(ListedRows(), (std::vector<std::string>{"Col:0 R:10 G:20 B:30", "Col:1 R:1 G:2 B:3",
                                                      "Col:2 R:255 G:0 B:128"}));
    // A map line gives red, green, blue, whereas the struct holds blue first: "10 20 30" becomes
    // blue 30, green 20, red 10.
    EXPECT_EQ(screenPalette[0], (PaletteEntry{.blue = 30, .green = 20, .red = 10, .reserved = 0}));
    // Listed, not shown: the reserved byte and later entries stay, the display is untouched.
    EXPECT_EQ(screenPalette[1], (PaletteEntry{.blue = 3, .green = 2, .red = 1, .reserved = 77}));
    EXPECT_EQ(screenPalette[3], (PaletteEntry{.blue = 40, .green = 50, .red = 60, .reserved = 0}));
    EXPECT_EQ(platform.PaletteHookCalls(), 0);
}

// An entry takes three numbers wherever the lines break: 300 is clamped to 255, -5 to 0, and 7
// from the next line completes it. The rest of that line, 99, is dropped before the next entry
// starts. A tab separates as a space does, and the last line needs no line end.
TEST_F(ColorMapListingTest, EntriesSpreadOverLinesAndOutOfRangeValuesAreClamped) {
    ASSERT_EQ(ListMap("300 -5\r\n7 99\r\n1\t2 3"), 0);
    EXPECT_EQ(ListedRows(), (std::vector<std::string>{"Col:0 R:255 G:0 B:7", "Col:1 R:1 G:2 B:3"}));
}

TEST_F(ColorMapListingTest, OnlyTheFirst256EntriesAreRead) {
    std::string map;
    // Red repeats after 255, so entry 256 would be listed with R:0. The count of 256 and the last
    // line with R:255 together show that reading stopped in time.
    for (int i = 0; i < 300; ++i) map += std::to_string(i % 256) + " 1 2\r\n";
    ASSERT_EQ(ListMap(map), 0);
    const std::vector<std::string> listed = PaletteLines();
    ASSERT_EQ(listed.size(), 256u);
    EXPECT_EQ(listed.back(), "Col:255 R:255 G:1 B:2");
}

// Unlike a NUL input bitmap, which ends the run with 100, a NUL map counts as empty: the run
// returns 0 after the usual pause.
TEST_F(ColorMapListingTest, NulMapListsNothingAndWaitsForAKey) {
    platform.Keys("IC").Keys(" ").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.colorMapName, "NUL");
    EXPECT_TRUE(ListedRows().empty());
    EXPECT_TRUE(PaletteLines().empty());
}

// Each entry is printed as soon as it is read, so the first line is already out when "5," fails to
// parse as a number. The half-read second entry is not listed.
TEST_F(ColorMapListingTest, InvalidNumberEndsAfterTheLinesBeforeIt) {
    EXPECT_EQ(ListMap("1 2 3\r\n4 5,\r\n"), 106);
    EXPECT_EQ(PaletteLines(), (std::vector<std::string>{"Col:0 R:1 G:2 B:3"}));
    EXPECT_TRUE(ConsoleShows("Runtime error 106 at "));
}

}  // namespace
}  // namespace molvex
