// The D command's bitmap display: what reaches the screen, row by row from the
// bottom, and what is refused before graphics starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "tests/test_bitmaps.h"
#include "tests/test_support.h"
#include "ui/program.h"

namespace molvex {
namespace {

using test::BitmapSpec;
using test::PixelRows;

constexpr int kEscape = 27;

BitmapSpec Picture(int width, int height, uint16_t bits,
                   const std::function<uint8_t(int, int)>& pixel) {
    BitmapSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bits;
    spec.rows = test::MakeRows(width, height, pixel);
    return spec;
}

class ViewerTest : public test::ProgramTest {
  protected:
    void PutInput(const BitmapSpec& spec) const {
        folder.Write("TORUS.BMP", test::EncodeBitmap(spec));
    }
    static int Pixel(int x, int y) { return ScreenBuffer().At(x, y); }
};

// 8 x 40: the dots of rows 39..0 step left along row 0 from x = 9; the top row
// covers those at x 0..7, and at x 8 and 9 the last dot drawn there stays (rows 32
// and 36).
TEST_F(ViewerTest, DrawsEveryRowAndLeavesTheProgressDotsBeyondThePicture) {
    BitmapSpec spec =
        Picture(8, 40, 8, [](int x, int y) { return static_cast<uint8_t>(200 + x + y); });
    spec.palette = test::TestPalette(256);
    PutInput(spec);
    platform.Keys("DI0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(x, y), 200 + x + y) << x << "," << y;
    }
    EXPECT_EQ(Pixel(8, 0), 32);
    EXPECT_EQ(Pixel(9, 0), 36);
    EXPECT_EQ(Pixel(10, 0), 0);
    EXPECT_EQ(Pixel(8, 1), 0);
    EXPECT_EQ(filePalette, [] {
        PaletteTable table{};
        const auto colours = test::TestPalette(256);
        std::copy(colours.begin(), colours.end(), table.begin());
        return table;
    }());
}

// Escape after the bottom row stops the drawing there; the next display starts
// afresh and draws the whole picture.
TEST_F(ViewerTest, EscapeStopsTheDrawingAndTheNextDisplayDrawsItAll) {
    PutInput(Picture(8, 40, 8, [](int, int y) { return static_cast<uint8_t>(100 + y); }));
    {
        HeadlessPlatform run;
        run.Keys("DI0").TypedAhead(kEscape).Keys("X").Keys("Q");
        ASSERT_EQ(Run(), 0);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 39), 139) << x;
        for (int y = 1; y < 39; ++y) EXPECT_EQ(Pixel(3, y), 0) << y;
        EXPECT_EQ(Pixel(9, 0), 39);  // the one dot drawn
    }
    HeadlessPlatform run;
    run.Keys("DI0").TypedAhead(kEscape).Keys("X").Keys("DI0X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    for (int y = 0; y < 40; ++y) EXPECT_EQ(Pixel(3, y), 100 + y) << y;
}

// An extended key's scan code belongs to it: Alt-] gives 0 then 27, and must not
// stop the drawing as Escape would.
TEST_F(ViewerTest, AnExtendedKeyDuringDrawingIsDroppedWholly) {
    PutInput(Picture(8, 4, 8, [](int, int y) { return static_cast<uint8_t>(50 + y); }));
    platform.Keys("DI0").TypedAhead(0).TypedAhead(kEscape).Keys("X").Keys("Q");
    ASSERT_EQ(Run(), 0);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Pixel(0, y), 50 + y) << y;
    EXPECT_EQ(platform.KeysLeft(), 0);
}

// Packed pixels: the high nibble and the top bit are the leftmost; only whole
// 4-bit pairs and whole 1-bit bytes are drawn.
struct PackedCase {
    const char* name;
    uint16_t bits;
    int width;
    std::vector<uint8_t> row;        // the pixels of the file's one row
    std::vector<int> drawnExpected;  // the screen's row 0 at x = 0..width-1
};

TEST_F(ViewerTest, PackedRowsDrawWholePairsAndWholeBytes) {
    auto repeated = [](int count, uint8_t value) { return std::vector<uint8_t>(count, value); };
    auto drawnThen = [](int drawn, int value, int width) {
        std::vector<int> row(width, 0);
        for (int x = 0; x < drawn; ++x) row[x] = value;
        return row;
    };
    const std::vector<PackedCase> cases = {
        {"4-bit 0x3A 0x3A and an odd last pixel", 4, 5, {3, 10, 3, 10, 3}, {3, 10, 3, 10, 0}},
        {"4-bit width 101", 4, 101, repeated(101, 5), drawnThen(100, 5, 101)},
        {"1-bit 0x80", 1, 8, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"1-bit width 101", 1, 101, repeated(101, 1), drawnThen(96, 1, 101)},
    };
    for (const PackedCase& packed : cases) {
        SCOPED_TRACE(packed.name);
        BitmapSpec spec;
        spec.width = packed.width;
        spec.height = 1;
        spec.bitCount = packed.bits;
        spec.rows = {packed.row};
        PutInput(spec);
        HeadlessPlatform run;
        run.Keys("DI0X").Keys("Q");
        ASSERT_EQ(Run(), 0);
        std::vector<int> screen;
        for (int x = 0; x < packed.width; ++x) screen.push_back(Pixel(x, 0));
        EXPECT_EQ(screen, packed.drawnExpected);
    }
}

// Data behind the top row is not drawn: the drawing stops after biHeight rows, so
// no progress dot of a row -1 (colour 255 at x 0) lands on the picture.
TEST_F(ViewerTest, DrawingStopsAfterTheLastRowOfThePicture) {
    BitmapSpec extraRows;
    extraRows.width = 8;
    extraRows.height = 4;
    for (int r = 0; r < 6; ++r) extraRows.rawData.insert(extraRows.rawData.end(), 8, 60 + r);
    BitmapSpec runLength;
    runLength.width = 8;
    runLength.height = 4;
    runLength.compression = 1;
    // Each run pushed byte by byte: inserted as a list, the bytes draw a false
    // -Wstringop-overflow from GCC 12.
    for (int r = 0; r < 4; ++r) {
        for (const int byte : {8, 60 + r, 0, 0}) {
            runLength.rawData.push_back(static_cast<uint8_t>(byte));
        }
    }
    runLength.rawData.insert(runLength.rawData.end(), {0, 1});
    for (const BitmapSpec& spec : {extraRows, runLength}) {
        SCOPED_TRACE(spec.compression ? "run-length with end-of-bitmap" : "two rows too many");
        PutInput(spec);
        HeadlessPlatform run;
        run.Keys("DI0X").Keys("Q");
        ASSERT_EQ(Run(), 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(x, y), 63 - y) << x << "," << y;
        }
    }
}

// Files the viewer cannot show are refused on the text screen with the same
// message the hide run gives, and graphics never starts.
TEST_F(ViewerTest, UnusableFilesAreRefusedBeforeGraphics) {
    BitmapSpec topDown = Picture(8, 4, 8, [](int, int) { return 1; });
    topDown.height = -4;
    BitmapSpec runLength4 = Picture(8, 4, 4, [](int, int) { return 1; });
    runLength4.compression = 2;
    BitmapSpec trueColour;
    trueColour.width = 8;
    trueColour.height = 4;
    trueColour.bitCount = 24;
    trueColour.rawData.assign(4 * 24, 1);
    for (const BitmapSpec& spec : {topDown, runLength4, trueColour}) {
        SCOPED_TRACE(spec.bitCount);
        PutInput(spec);
        HeadlessPlatform run;
        run.Keys("DI").Key(' ').Keys("Q");
        ASSERT_EQ(Run(), 0);
        const std::string reason =
            RefusalReason("TORUS.BMP", test::InfoHeaderAsRead(test::EncodeBitmap(spec)));
        ASSERT_FALSE(reason.empty());
        EXPECT_NE(run.Transcript().find(reason), std::string::npos) << run.Transcript();
        EXPECT_EQ(run.Transcript().find("Select Video Mode:"), std::string::npos);
        EXPECT_NE(run.Transcript().find("Press any key to return to the menu"), std::string::npos);
        EXPECT_EQ(run.KeysLeft(), 0);
    }
}

}  // namespace
}  // namespace molvex
