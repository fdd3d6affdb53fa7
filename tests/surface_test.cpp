// The graphics kernel on the headless platform: modes, clipping, the filled and
// outlined figures, the 8x8 text, the palette hook and the way frames are presented.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/font8x8.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

// The driver's detection callback takes no arguments, so the wanted mode reaches it through this
// variable. It must be set before InitGraph runs.
int modeToDetect = 2;

int DetectChosenMode() {
    return modeToDetect;
}

// Edges are inclusive, and the starting values lie beyond any screen so that the first pixel found
// replaces all four. With a count of 0 the edges mean nothing: left and top are still 1 << 30,
// right and bottom still -1.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

// Where pixels of a colour (or, with -1, of any colour but 0) lie on the screen.
Box PixelsOf(int colour = -1) {
    const Framebuffer& screen = ScreenBuffer();
    Box box;
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x) {
            const int pixel = screen.At(x, y);
            // A negative colour skips the background and keeps everything else; any other value, 0
            // included, keeps exact matches.
            if (colour < 0 ? pixel == 0 : pixel != colour) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    return box;
}

// A copy of the screen, width times height bytes, 307200 of them at 640x480. Being a copy, it
// outlives ClearDevice, so two drawings can be compared pixel by pixel.
std::vector<uint8_t> Pixels() {
    const Framebuffer& screen = ScreenBuffer();
    return {screen.Pixels(),
            screen.Pixels() + static_cast<size_t>(screen.Width()) * screen.Height()};
}

// Console and graphics live outside the fixture, so graphics is reset before and after each test;
// a test that stops at a failed assertion while graphics is on leaves no mode or drawing state to
// the next.
class Surface : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetConsole();
        ResetGraphics();
    }
    void TearDown() override { ResetGraphics(); }

    // Goes through the same steps as a program: install a driver, let it detect the mode, start
    // graphics. A failed ASSERT here returns from this helper alone, and the calling test carries
    // on.
    void Enter(int mode) {
        modeToDetect = mode;
        InstallUserDriver("SVGA256", DetectChosenMode);
        int driver = 0, chosen = 0;
        InitGraph(driver, chosen, "");
        ASSERT_TRUE(GraphicsActive());
        ASSERT_EQ(chosen, mode);
    }

    // Reads the buffer directly, which also works after CloseGraph, where GetPixel would end the
    // program.
    int At(int x, int y) { return ScreenBuffer().At(x, y); }

    test::TempFolder folder_;
    HeadlessPlatform platform_;
};

TEST_F(Surface, GraphicsStartsBlankWithTheDefaultDrawingState) {
    Enter(2);
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    EXPECT_EQ(PixelsOf().count, 0);
    EXPECT_TRUE(platform_.SurfaceOpen());
    // One hook call for each of the 256 palette entries, made on entering graphics. Later tests
    // count from the value they find, not from zero.
    EXPECT_EQ(platform_.PaletteHookCalls(), 256);

    // Colour 255 for text and fill, the 8x8 font at size 1, text placed by its top left.
    OutTextXY(100, 50, "\xDB");
    Bar(0, 0, 1, 1);
    // The full block lights 8 x 8 = 64 pixels and the bar, both corners included, 2 x 2 = 4. The
    // block starts at (100, 50), so its last pixel is at (107, 57), beyond the bar, and sets the
    // box's right and bottom edges.
    EXPECT_EQ(PixelsOf(255).count, 64 + 4);
    const Box block = PixelsOf(255);
    EXPECT_EQ(block.right, 107);
    EXPECT_EQ(block.bottom, 57);
    EXPECT_EQ(At(100, 50), 255);

    CloseGraph();
    EXPECT_FALSE(GraphicsActive());
    EXPECT_FALSE(platform_.SurfaceOpen());
    EXPECT_EQ(ScreenBuffer().At(107, 57), 255) << "the last screen stays readable";
}

TEST_F(Surface, ModesHaveTheirSizes) {
    for (int mode = 0; mode < 7; ++mode) {
        Enter(mode);
        EXPECT_EQ(GetMaxX() + 1, kVideoModes[mode].width) << "mode " << mode;
        EXPECT_EQ(GetMaxY() + 1, kVideoModes[mode].height) << "mode " << mode;
        EXPECT_EQ(ScreenBuffer().Width(), kVideoModes[mode].width);
        // Graphics is closed at the end of each round so that the next Enter starts from text
        // mode, as a program would.
        CloseGraph();
    }
}

TEST_F(Surface, HardwareClassFollowsTheWindow) {
    platform_.SetWindow(false);
    EXPECT_EQ(DetectGraph(), kHardwareUnknown);
    platform_.SetWindow(true);
    EXPECT_EQ(DetectGraph(), kHardwareVga);
}

TEST_F(Surface, PointsOffTheScreenAreNotDrawnAndReadAsZero) {
    Enter(0);
    // At 320 pixels a row, an unclipped write to (320, 0) would land at offset 320, which is (0,
    // 1). The 9 placed there would turn to 7, and GetPixel(320, 0) would give 9 instead of 0.
    PutPixel(0, 1, 9);  // where a point past the right edge would wrap to
    PutPixel(319, 198, 9);
    for (auto [x, y] : {std::pair{320, 0}, {-1, 1}, {0, -1}, {0, 200}, {320, 199}, {-1, -1}}) {
        PutPixel(x, y, 7);
        EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(PixelsOf(7).count, 0);
    EXPECT_EQ(PixelsOf(9).count, 2);
    PutPixel(319, 199, 7);
    EXPECT_EQ(GetPixel(319, 199), 7);
    EXPECT_EQ(GetPixel(0, 1), 9);
}

TEST_F(Surface, BarFillsBothCornersInAnyOrderWithoutOutline) {
    struct Case {
        int x1, y1, x2, y2;
        Box expected;
    };
    // Corners are inclusive: 10 to 12 by 5 to 8 is 3 x 4 = 12 pixels, and equal corners give one.
    // From -5 to 2 by -5 to 1, what stays on the screen is 3 x 2 = 6; at the other end 637 to 639
    // by 478 to 479 is 6 again.
    const Case cases[] = {
        {10, 5, 12, 8, {10, 5, 12, 8, 12}},
        {12, 8, 10, 5, {10, 5, 12, 8, 12}},
        {7, 7, 7, 7, {7, 7, 7, 7, 1}},
        {-5, -5, 2, 1, {0, 0, 2, 1, 6}},                // clipped at the top left
        {637, 478, 700, 900, {637, 478, 639, 479, 6}},  // and at the bottom right
    };
    Enter(2);
    SetColor(9);  // the outline colour must not show
    for (const Case& c : cases) {
        ClearDevice();
        SetFillStyle(1, 3);
        Bar(c.x1, c.y1, c.x2, c.y2);
        const Box box = PixelsOf(3);
        EXPECT_EQ(box.left, c.expected.left);
        EXPECT_EQ(box.top, c.expected.top);
        EXPECT_EQ(box.right, c.expected.right);
        EXPECT_EQ(box.bottom, c.expected.bottom);
        EXPECT_EQ(box.count, c.expected.count) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // Equal counts mean that no pixel has a colour other than the fill's, which is how an
        // outline in colour 9 would be caught.
        EXPECT_EQ(PixelsOf().count, box.count);
    }
}

TEST_F(Surface, CircleHasItsExactRadiusAt640x480) {
    Enter(2);
    SetColor(5);
    Circle(320, 240, 204);
    const Box box = PixelsOf(5);
    EXPECT_EQ(box.left, 320 - 204);
    EXPECT_EQ(box.right, 320 + 204);
    EXPECT_EQ(box.top, 240 - 204);
    EXPECT_EQ(box.bottom, 240 + 204);
    for (auto [x, y] : {std::pair{116, 240}, {524, 240}, {320, 36}, {320, 444}}) {
        EXPECT_EQ(At(x, y), 5) << x << "," << y;
    }
    // A thin, closed outline: every pixel near the true circle, every row and column
    // through it crossed on both sides.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (At(x, y) != 5) continue;
            // Rounding a point of the true circle to the nearest pixel moves it by at most half a
            // pixel each way, about 0.71 in all, so 0.75 admits correct rounding and little more.
            EXPECT_NEAR(std::hypot(x - 320, y - 240), 204.0, 0.75) << x << "," << y;
        }
    }
    // Each row and column within the radius is searched from the centre line outwards in both
    // directions. A gap in the outline leaves one of the four flags false. At offset 204 the
    // outline touches the centre line itself, and t = 0 then counts for both sides.
    for (int d = -204; d <= 204; ++d) {
        bool left = false, right = false, up = false, down = false;
        for (int t = 0; t <= 204; ++t) {
            left = left || At(320 - t, 240 + d) == 5;
            right = right || At(320 + t, 240 + d) == 5;
            up = up || At(320 + d, 240 - t) == 5;
            down = down || At(320 + d, 240 + t) == 5;
        }
        EXPECT_TRUE(left && right && up && down) << "offset " << d;
    }
}

TEST_F(Surface, CircleAndPieSliceCorrectTheVerticalRadiusForTheMode) {
    struct Case {
        int mode, radius, verticalRadius;
    };
    // For a 4:3 picture the vertical radius is radius x 4 x height / (3 x width), rounded. Mode 0
    // gives 60 x 800 / 960 = 50, mode 5 gives 90 x 1400 / 1920 = 65.6 and so 66, mode 6 gives 300
    // x 4096 / 3840 = 320. The horizontal radius stays as passed.
    const Case cases[] = {
        {0, 60, 50},    // 320x200 shown 4:3: pixels are taller than wide
        {5, 90, 66},    // 640x350: 65.6
        {3, 100, 100},  // 800x600: square pixels
        {6, 300, 320},  // 1280x1024 shown 4:3: pixels are wider than tall
    };
    for (const Case& c : cases) {
        Enter(c.mode);
        const int cx = GetMaxX() / 2, cy = GetMaxY() / 2;
        SetColor(5);
        Circle(cx, cy, c.radius);
        Box box = PixelsOf(5);
        EXPECT_EQ(box.right - cx, c.radius) << "mode " << c.mode;
        EXPECT_EQ(cx - box.left, c.radius) << "mode " << c.mode;
        EXPECT_EQ(box.bottom - cy, c.verticalRadius) << "mode " << c.mode;
        EXPECT_EQ(cy - box.top, c.verticalRadius) << "mode " << c.mode;

        ClearDevice();
        SetFillStyle(1, 6);
        // A slice over the full 360 degrees reaches as far as the circle, so the same two radii
        // apply. The box is taken over all colours because outline and filling differ.
        PieSlice(cx, cy, 0, 360, c.radius);
        box = PixelsOf();
        EXPECT_EQ(box.bottom - cy, c.verticalRadius) << "pie, mode " << c.mode;
        EXPECT_EQ(box.right - cx, c.radius) << "pie, mode " << c.mode;
        CloseGraph();
    }
}

TEST_F(Surface, ThickOutlinesAreABandOfThreeCentredOnTheThinOne) {
    Enter(2);
    Circle(320, 240, 100);
    // The thin circle is kept as a reference: the loop below demands the thick colour at each
    // offset where it had a pixel, so the band may widen the outline but not shift off it.
    const std::vector<uint8_t> thin = Pixels();
    ClearDevice();
    SetLineStyle(0, 0, 3);
    SetColor(5);
    Circle(320, 240, 100);

    const std::vector<uint8_t> thick = Pixels();
    for (size_t i = 0; i < thin.size(); ++i) {
        if (thin[i] != 0) {
            ASSERT_EQ(thick[i], 5) << "thin pixel " << i << " left out";
        }
    }
    // Along the axes: radius 99, 100 and 101 set, 98 and 102 not.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        for (int r = 97; r <= 103; ++r) {
            // Radii 97 to 103 are read along the four axes, where distance and pixel offset agree
            // exactly. Reading two pixels beyond the band on either side catches one that is too
            // thick or lies off centre.
            EXPECT_EQ(At(320 + dx * r, 240 + dy * r), r >= 99 && r <= 101 ? 5 : 0)
                << "direction " << dx << "," << dy << " radius " << r;
        }
    }
    // No holes: in every direction the band crosses radius 99.5 to 100.5.
    for (int degrees = 0; degrees < 360; ++degrees) {
        const double a = degrees * std::numbers::pi / 180;
        for (double r : {99.5, 100.0, 100.5}) {
            const int x = static_cast<int>(std::lround(320 + r * std::cos(a)));
            // The sine is subtracted because angles run counter-clockwise while y grows downwards.
            // Steps of half a pixel in radius show up single holes that rounding could leave
            // between neighbouring rings.
            const int y = static_cast<int>(std::lround(240 - r * std::sin(a)));
            EXPECT_EQ(At(x, y), 5) << degrees << " degrees, radius " << r;
        }
    }

    ClearDevice();
    Rectangle(100, 100, 200, 150);
    for (int x = 96; x <= 104; ++x) EXPECT_EQ(At(x, 125), x >= 99 && x <= 101 ? 5 : 0) << x;
    for (int x = 196; x <= 204; ++x) EXPECT_EQ(At(x, 125), x >= 199 && x <= 201 ? 5 : 0) << x;
    for (int y = 96; y <= 104; ++y) EXPECT_EQ(At(150, y), y >= 99 && y <= 101 ? 5 : 0) << y;
    EXPECT_EQ(At(99, 99), 5);
    EXPECT_EQ(At(201, 151), 5);
    // The band covers 99 to 201 by 99 to 151, which is 103 x 53, less the untouched inside from
    // 102 to 198 by 102 to 148, which is 97 x 47: 5459 - 4559 = 900 pixels. Square corners are
    // part of that count.
    EXPECT_EQ(PixelsOf().count, 103 * 53 - 97 * 47);

    ClearDevice();
    Rectangle(10, 10, 10, 10);  // the pyramid's last square: a 3x3 block
    const Box dot = PixelsOf(5);
    EXPECT_EQ(dot.count, 9);
    EXPECT_EQ(dot.left, 9);
    EXPECT_EQ(dot.bottom, 11);
}

TEST_F(Surface, TextDrawsEachFontPixelAsASquareOverAnUntouchedBackground) {
    const Glyph8x8& glyph = GlyphFor('A');
    int set = 0;
    for (uint8_t row : glyph) set += std::popcount(row);
    // The letter must have a fair number of both set and clear pixels, or the comparison below
    // would say little about where either kind goes.
    ASSERT_GT(set, 8);
    ASSERT_LT(set, 56);

    Enter(2);
    for (int size : {1, 3, 7}) {
        ClearDevice();
        SetFillStyle(1, 9);
        Bar(0, 0, 200, 200);
        SetColor(14);
        SetTextStyle(0, 0, size);
        EXPECT_EQ(TextHeight("A"), 8 * size);
        EXPECT_EQ(TextWidth("AAA"), 24 * size);
        OutTextXY(10, 20, "A");
        for (int y = 0; y <= 200; ++y) {
            for (int x = 0; x <= 200; ++x) {
                const int column = (x - 10) / size, row = (y - 20) / size;
                // Division rounds towards zero, so at size 3 the pixel x = 8 would give column 0
                // although it lies left of the cell; hence the tests on x and y themselves. The
                // check also has to come first in the next line, since it keeps the row index and
                // the shift within 0 to 7.
                const bool inCell = x >= 10 && y >= 20 && column < 8 && row < 8;
                const bool lit = inCell && (glyph[static_cast<size_t>(row)] & (0x80 >> column));
                ASSERT_EQ(At(x, y), lit ? 14 : 9) << "size " << size << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(Surface, FullBlockFillsItsWholeCell) {
    Enter(2);
    SetColor(40);
    OutTextXY(0, 240, "\xDB\xDB\xDB");  // the palette map's swatch
    Box box = PixelsOf(40);
    EXPECT_EQ(box.count, 3 * 64);
    EXPECT_EQ(box.right, 23);
    EXPECT_EQ(box.top, 240);
    EXPECT_EQ(box.bottom, 247);

    ClearDevice();
    SetTextStyle(0, 0, 4);
    OutTextXY(5, 5, "\xDB");
    box = PixelsOf(40);
    // At size 4 the cell is 8 x 4 = 32 pixels each way, so from 5 it ends at 36.
    EXPECT_EQ(box.count, 32 * 32);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 36);
}

TEST_F(Surface, CentredTextIsPlacedHalfItsSizeUpAndLeft) {
    Enter(2);
    SetColor(100);
    SetTextStyle(0, 0, 2);
    SetTextJustify(1, 1);
    OutTextXY(320, 240, "MOLVEX");
    const std::vector<uint8_t> centred = Pixels();
    const Box box = PixelsOf(100);
    // Six letters at size 2 are 6 x 8 x 2 = 96 pixels wide and 16 high, so the text reaches 48 to
    // each side of the point and 8 up and down. The far edges are compared with less than, as that
    // pixel already lies outside.
    EXPECT_GE(box.left, 320 - 48);
    EXPECT_LT(box.right, 320 + 48);
    EXPECT_GE(box.top, 240 - 8);
    EXPECT_LT(box.bottom, 240 + 8);

    ClearDevice();
    // The same text placed by its top left corner, at the position worked out by hand, must give
    // an identical screen. The count after it rules out two blank screens passing as equal.
    SetTextJustify(0, 2);
    OutTextXY(320 - 48, 240 - 8, "MOLVEX");
    EXPECT_EQ(Pixels(), centred);
    EXPECT_GT(PixelsOf(100).count, 0);
}

TEST_F(Surface, FillEllipseIsFilledAndOutlinedWithTheRadiiGiven) {
    Enter(0);  // no aspect correction even where pixels are not square
    SetFillStyle(1, 4);
    SetColor(6);
    // In this mode Circle would shorten the vertical radius; here 30 and 20 must come out as
    // passed, giving a box 60 wide and 40 high between its outermost pixels.
    FillEllipse(100, 100, 30, 20);
    EXPECT_EQ(At(100, 100), 4);
    EXPECT_EQ(At(129, 100), 4);
    for (auto [x, y] : {std::pair{130, 100}, {70, 100}, {100, 80}, {100, 120}}) {
        EXPECT_EQ(At(x, y), 6) << x << "," << y;
    }
    const Box box = PixelsOf();
    EXPECT_EQ(box.right - box.left, 60);
    EXPECT_EQ(box.bottom - box.top, 40);
}

TEST_F(Surface, PieSliceIsAWedgeCounterClockwiseFromTheRight) {
    Enter(2);
    SetFillStyle(1, 15);
    SetColor(100);
    PieSlice(320, 24, 80, 100, 24);  // a guide mark, opening straight up
    EXPECT_EQ(At(320, 24), 100) << "the point";
    EXPECT_EQ(At(320, 0), 100) << "the arc";
    EXPECT_EQ(At(320, 12), 15) << "inside";
    EXPECT_EQ(At(320, 30), 0) << "below the point";
    // This point is 10 to the right and 14 above the tip, an angle of about 54 degrees, well
    // outside the wedge from 80 to 100; the next one mirrors it on the left.
    EXPECT_EQ(At(330, 10), 0) << "at 54 degrees";
    EXPECT_EQ(At(310, 10), 0) << "at 126 degrees";
    const Box box = PixelsOf();
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 24);
    EXPECT_LE(box.right - 320, 5);  // 24 sin 10 degrees, rounded, plus a pixel
    EXPECT_LE(320 - box.left, 5);

    ClearDevice();
    PieSlice(320, 240, 0, 90, 50);  // the upper right quarter
    // 25 right and 25 up is about 35 from the centre, inside the radius of 50. The two points
    // after it are its mirror images in the neighbouring quarters, which must stay empty.
    EXPECT_EQ(At(345, 215), 15);
    EXPECT_EQ(At(295, 215), 0);
    EXPECT_EQ(At(345, 265), 0);
    EXPECT_EQ(At(370, 240), 100);
    EXPECT_EQ(At(320, 190), 100);
}

TEST_F(Surface, PaletteChangesGoThroughTheHookAndLeavePixelsAlone) {
    Enter(2);
    SetFillStyle(1, 7);
    Bar(0, 0, 9, 9);
    const std::vector<uint8_t> before = Pixels();
    const int calls = platform_.PaletteHookCalls();
    SetRGBPalette(7, 70, 1, 127);  // components are 6 bits
    EXPECT_EQ(platform_.PaletteHookCalls(), calls + 1);
    // The low six bits are kept: 70 becomes 70 - 64 = 6, 127 becomes 63, and 1 stays as it is.
    EXPECT_EQ(ScreenBuffer().Palette()[7], (Rgb6{6, 1, 63}));
    EXPECT_EQ(Pixels(), before);
}

// Time moves here when the test calls Delay, so the number of frames does not depend on how fast
// the machine runs. A new frame needs both elapsed time and something drawn since the last one.
TEST_F(Surface, FramesArePresentedAtMostOnceADisplayFrame) {
    Enter(2);
    const int atStart = platform_.FramesPresented();
    for (int i = 0; i < 200000; ++i) PutPixel(i % 640, i / 640, 3);
    PumpGraphics();
    EXPECT_EQ(platform_.FramesPresented(), atStart) << "no time has passed";

    platform_.Delay(17);
    PumpGraphics();
    EXPECT_EQ(platform_.FramesPresented(), atStart + 1);
    platform_.Delay(17);
    PumpGraphics();
    EXPECT_EQ(platform_.FramesPresented(), atStart + 1) << "nothing new to show";

    platform_.Delay(17);
    // There is no PumpGraphics after this loop: the drawing calls must present the frame
    // themselves. The new colour makes the pixels differ from those already shown, and 200000 of
    // them still cause a single frame, as no time passes between them.
    for (int i = 0; i < 200000; ++i) PutPixel(i % 640, i / 640, 4);
    EXPECT_EQ(platform_.FramesPresented(), atStart + 2) << "drawing shows itself, once";
}

TEST_F(Surface, DrawingOutsideGraphicsEndsTheProgram) {
    const std::vector<void (*)()> calls = {
        [] { PutPixel(1, 1, 1); }, [] { (void)GetPixel(1, 1); }, [] { Bar(0, 0, 1, 1); },
        [] { Circle(10, 10, 5); }, [] { OutTextXY(0, 0, "x"); }, [] { SetRGBPalette(1, 2, 3, 4); },
        [] { ClearDevice(); },     [] { (void)GetMaxX(); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        ResetConsole();
        // Odd calls come right after a CloseGraph, while call 0 runs before graphics has been
        // started at all, so both ways of being outside graphics are covered.
        if (i % 2 == 1) {
            Enter(0);
            CloseGraph();
        }
        try {
            calls[i]();
            ADD_FAILURE() << "call " << i << " did not end the program";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.exitCode, 1) << "call " << i;
        }
        EXPECT_EQ(Console().RowText(1).substr(0, 51),
                  "BGI Error: Graphics not initialized (use InitGraph)")
            << "call " << i;
    }
}

TEST_F(Surface, AModeTheCardCannotSetLeavesTextMode) {
    // Modes 0 to 6 have sizes, so 7 is the first number past them. Enter cannot be used here
    // because it asserts that graphics has started.
    modeToDetect = 7;
    InstallUserDriver("SVGA256", DetectChosenMode);
    int driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_FALSE(GraphicsActive());
    EXPECT_EQ(Console().RowText(1).substr(0, 32), "Mode not supported on this card.");
}

}  // namespace
}  // namespace molvex
