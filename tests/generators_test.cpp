// The standard-file generators driven through the main menu: G then I (a depth
// shape captured to MOLVEX.BMP), G then P (RURADIZU.BMP) and G then C (MOLVEX.MAP).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

constexpr uint32_t kSeed = 20240607;
constexpr size_t kPixelsAt = 1078;

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
    return value;
}

// A captured 8-bit file seen in screen coordinates: the file holds the bottom row first.
struct Captured {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    uint8_t At(int x, int y) const {
        return bytes.at(kPixelsAt + static_cast<size_t>(height - 1 - y) * width + x);
    }
    int MaxPixel() const { return *std::max_element(bytes.begin() + kPixelsAt, bytes.end()); }
};

void ExpectGeneratedHeaders(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le(bytes, 2, 4), 1078 + width * height) << "bfSize";
    EXPECT_EQ(Le(bytes, 6, 2), 0u);
    EXPECT_EQ(Le(bytes, 8, 2), 0u);
    EXPECT_EQ(Le(bytes, 10, 4), 1078u) << "bfOffBits";
    EXPECT_EQ(Le(bytes, 14, 4), 40u) << "biSize";
    EXPECT_EQ(Le(bytes, 18, 4), width);
    EXPECT_EQ(Le(bytes, 22, 4), height);
    EXPECT_EQ(Le(bytes, 26, 2), 1u) << "biPlanes";
    EXPECT_EQ(Le(bytes, 28, 2), 8u) << "biBitCount";
    EXPECT_EQ(Le(bytes, 30, 4), 0u) << "biCompression";
    EXPECT_EQ(Le(bytes, 34, 4), width * height) << "biSizeImage";
    EXPECT_EQ(Le(bytes, 38, 4), 0u);
    EXPECT_EQ(Le(bytes, 42, 4), 0u);
    EXPECT_EQ(Le(bytes, 46, 4), 256u) << "biClrUsed";
    EXPECT_EQ(Le(bytes, 50, 4), 0u);
}

// Bytes 54..1077 against screenPalette, blue green red reserved.
void ExpectPaletteIsScreenPalette(const std::vector<uint8_t>& bytes) {
    ASSERT_GE(bytes.size(), kPixelsAt);
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = screenPalette[i];
        const size_t at = 54 + 4 * static_cast<size_t>(i);
        ASSERT_EQ((std::vector<int>{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]}),
                  (std::vector<int>{e.blue, e.green, e.red, 0}))
            << "palette entry " << i;
    }
}

bool PaletteAllBlack() {
    return std::all_of(screenPalette.begin(), screenPalette.end(),
                       [](const PaletteEntry& e) { return e == PaletteEntry{}; });
}

// The console row that starts with the label, as the final menu shows it.
std::string SettingsRow(std::string_view label) {
    for (int row = 1; row <= kConsoleRows; ++row) {
        const std::string text = Console().RowText(row);
        if (text.starts_with(label)) return text;
    }
    return "no row starts with " + std::string(label);
}

class GeneratorsTest : public test::ProgramTest {
  protected:
    GeneratorsTest() : ProgramTest(kSeed) {}

    // G, I, the mode digit, the shape keys, the recolouring keys, a key that leaves
    // the recolouring, then Q at the menu.
    Captured CaptureShape(char mode, std::string_view shapeKeys,
                          std::string_view recolourKeys = "") {
        platform.Keys("GI").Key(mode).Keys(shapeKeys).Keys(recolourKeys).Keys("XQ");
        EXPECT_EQ(Run(), 0);
        const VideoModeSize size = kVideoModes[mode - '0'];
        Captured image{size.width, size.height, folder.Read("MOLVEX.BMP")};
        EXPECT_EQ(image.bytes.size(), kPixelsAt + static_cast<size_t>(size.width) * size.height);
        return image;
    }
};

// ---- G then I: the captured file ----

struct DepthFileCase {
    char mode;
    size_t fileSize;
    std::string_view recolourKeys;
};

void PrintTo(const DepthFileCase& c, std::ostream* out) {
    *out << "mode " << c.mode << ", recolouring \"" << c.recolourKeys << "\"";
}

class DepthFileSizeTest : public GeneratorsTest,
                          public ::testing::WithParamInterface<DepthFileCase> {};

TEST_P(DepthFileSizeTest, FileHasScreenSizeHeadersAndTheFinalPalette) {
    const DepthFileCase& c = GetParam();
    folder.Write("MOLVEX.BMP", std::string(2'000'000, '\x5A'));  // replaced without asking
    const Captured image = CaptureShape(c.mode, "X", c.recolourKeys);

    EXPECT_EQ(image.bytes.size(), c.fileSize);
    ExpectGeneratedHeaders(image.bytes, image.width, image.height);
    ExpectPaletteIsScreenPalette(image.bytes);
    // Leaving the recolouring at once stores the colours shown, white at 15.
    EXPECT_FALSE(PaletteAllBlack());
    if (c.recolourKeys.empty()) {
        EXPECT_EQ(screenPalette[15], (PaletteEntry{.blue = 255, .green = 255, .red = 255}));
    }

    // No shape: every pixel 0, so neither the progress marks nor the caption, both
    // still on the screen, reached the file.
    EXPECT_EQ(image.MaxPixel(), 0);
    const Framebuffer& screen = ScreenBuffer();
    for (int y = 0; y < image.height; ++y) ASSERT_EQ(screen.At(0, y), y % 256) << "mark " << y;
    int captionPixels = 0;
    for (int y = 12; y <= 28; ++y) {
        for (int x = 1; x < image.width; ++x) captionPixels += screen.At(x, y) == 12;
    }
    EXPECT_GT(captionPixels, 50);

    EXPECT_EQ(settings.inputName, "MOLVEX.BMP");
    EXPECT_EQ(currentHeader.info.biWidth, image.width);
    EXPECT_EQ(currentHeader.info.biHeight, image.height);
    EXPECT_TRUE(SettingsRow("Input: ").starts_with("Input: MOLVEX.BMP "));
}

// The mode menu takes its digit alone, so an Enter typed after it is the shape
// prompt's key, which takes it as no shape; the D that follows is then no doughnut
// but the key that ends the recolouring.
TEST_F(GeneratorsTest, AnEnterAfterTheModeDigitIsTheShapePromptsKey) {
    const Captured image = CaptureShape('2', "\rD");
    EXPECT_EQ(image.MaxPixel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DepthFileSizeTest,
                         ::testing::Values(DepthFileCase{'0', 65078, ""},
                                           DepthFileCase{'2', 308278, "4"},
                                           DepthFileCase{'5', 225078, "81"},
                                           DepthFileCase{'6', 1311798, "0"}));

TEST_F(GeneratorsTest, ExtendedKeyAtTheShapeMenuDrawsNothingAndLeavesNoScanCode) {
    // Down arrow: 0 then 80 ('P'). A leaked 'P' would open the palette map.
    platform.Keys("GI0").Key(0).Key(80).Keys("XQ");
    EXPECT_EQ(Run(), 0);
    const std::vector<uint8_t> bytes = folder.Read("MOLVEX.BMP");
    ASSERT_EQ(bytes.size(), 65078u);
    EXPECT_TRUE(
        std::all_of(bytes.begin() + kPixelsAt, bytes.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(GeneratorsTest, ShapeMenuIsDrawnAtSizeTwoInColour100AfterTheFileIsCreated) {
    folder.Write("MOLVEX.BMP", std::string(5000, 'x'));
    platform.Keys("GI2");  // the script runs out at the shape key: Control-Break
    EXPECT_EQ(Run(), 255);

    Framebuffer expected(640, 480);
    const SurfaceView view = SurfaceView::Of(expected);
    const char* lines[] = {"Options", "(D)oughnut", "(S)phere",  "(P)yramid",
                           "(W)aves", "(C)olumns",  "(M)essage", "(T)est Pattern"};
    for (int k = 0; k < 8; ++k) DrawText8x8(view, 0, k * 18, lines[k], 2, ColorIndex(100));
    const Framebuffer& screen = ScreenBuffer();
    ASSERT_EQ(screen.Width(), 640);
    ASSERT_EQ(screen.Height(), 480);
    EXPECT_TRUE(std::equal(expected.Pixels(), expected.Pixels() + 640 * 480, screen.Pixels()));

    // Created and given its headers before the shape was chosen.
    const std::vector<uint8_t> bytes = folder.Read("MOLVEX.BMP");
    ASSERT_EQ(bytes.size(), 54u);
    ExpectGeneratedHeaders(bytes, 640, 480);
}

// ---- G then I: the shapes ----

class TestPatternShapeTest : public GeneratorsTest, public ::testing::WithParamInterface<char> {};

// Cell (a, b) holds 16 b + a; each bar's bottom edge line still shows below the last
// row of cells, and rows below that stay 0.
TEST_P(TestPatternShapeTest, CellsHoldTheirColoursInTheFileRowsBottomFirst) {
    const char mode = GetParam();
    const Captured image = CaptureShape(mode, mode == '0' ? "t" : "T", "3");
    const int w = image.width / 16, h = image.height / 16;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int expected = y > 16 * h ? 0 : 16 * std::min(y / h, 15) + std::min(x / w, 15);
            ASSERT_EQ(image.At(x, y), expected) << "x " << x << " y " << y;
        }
    }
    EXPECT_EQ(image.At(image.width - 1, 16 * h - 1), 255);
    ExpectPaletteIsScreenPalette(image.bytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, TestPatternShapeTest, ::testing::Values('0', '2', '3'),
                         [](const auto& info) { return std::string("Mode") + info.param; });

// At 640 x 480 the centre is (319, 239); along its row a circle of radius r is met
// at x = 319 +- r whatever the aspect correction.
constexpr int kCx = 319, kCy = 239;

TEST_F(GeneratorsTest, DoughnutRingRunsFromRadius204InToRadius68) {
    const Captured image = CaptureShape('2', "d");
    EXPECT_EQ(image.MaxPixel(), 23);
    for (int side : {-1, 1}) {
        for (int d = 0; d <= 319; ++d) {
            const int v = image.At(kCx + side * d, kCy);
            if (d <= 65 || d >= 207) {
                ASSERT_EQ(v, 0) << "distance " << side * d;
            } else if (d >= 71 && d <= 202) {
                ASSERT_GT(v, 0) << "distance " << side * d;
            }
            // Half an ellipse 68 wide either side of radius 136 and 68 / 3 colours high.
            if (d >= 75 && d <= 197) {
                const double height = std::sqrt(68.0 * 68 - (d - 136.0) * (d - 136.0)) / 3;
                ASSERT_NEAR(v, height, 2.0) << "distance " << side * d;
            }
        }
        EXPECT_EQ(image.At(kCx + side * 136, kCy), 23);
    }
}

TEST_F(GeneratorsTest, SphereRisesFromColour10AtRadius216ToColour32AtTheCentre) {
    const Captured image = CaptureShape('2', "S");
    EXPECT_EQ(image.At(kCx, kCy), 32);
    EXPECT_EQ(image.MaxPixel(), 32);
    const double radius = 479 * 0.45;
    for (int side : {-1, 1}) {
        int previous = 32;
        for (int d = 0; d <= 319; ++d) {
            const int v = image.At(kCx + side * d, kCy);
            if (d >= 219) {
                ASSERT_EQ(v, 0) << "distance " << side * d;
                continue;
            }
            ASSERT_LE(v, previous) << "distance " << side * d;
            previous = v;
            if (d <= 214) {
                ASSERT_GE(v, 10) << "distance " << side * d;
            }
            if (d <= 200) {
                ASSERT_NEAR(v, std::sqrt(radius * radius - d * d) / 10 + 10, 1.0) << side * d;
            }
        }
    }
}

TEST_F(GeneratorsTest, PyramidIsConcentricSquaresFromColour0OutsideTo30AtTheCentre) {
    const Captured image = CaptureShape('2', "P");
    EXPECT_EQ(image.At(kCx, kCy), 30);
    EXPECT_EQ(image.MaxPixel(), 30);
    for (int d = -239; d <= 239; ++d) {
        const int v = image.At(kCx + d, kCy);
        // Squares, not circles: a point's colour depends on max(|dx|, |dy|) only.
        ASSERT_EQ(image.At(kCx, kCy + d), v) << d;
        ASSERT_EQ(image.At(kCx + d, kCy + d / 2), v) << d;
        if (std::abs(d) <= 237) {
            ASSERT_NEAR(v, 30 - 30.0 * std::abs(d) / 239, 1.5) << d;
        }
    }
    for (int x = 0; x < 640; ++x) {
        if (std::abs(x - kCx) >= 242) {
            ASSERT_EQ(image.At(x, kCy), 0) << x;
        }
    }
}

TEST_F(GeneratorsTest, WavesPutEveryPixelFromTheFormula) {
    const Captured image = CaptureShape('0', "W");
    EXPECT_EQ(image.At(0, 0), 0);
    EXPECT_EQ(image.At(0, 100), 16);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const double wave = std::cos(x / 64.0) * std::sin(y / 64.0);
            ASSERT_EQ(image.At(x, y), static_cast<int>(std::nearbyint(16 * wave * wave)))
                << x << "," << y;
        }
    }
}

// Each disk draws its radius, then x, then y; disk i has colour round(i / 3).
TEST_F(GeneratorsTest, ColumnsAreNinetyDisksDrawnInRandomOrder) {
    const Captured image = CaptureShape('2', "C");
    EXPECT_LE(image.MaxPixel(), 30);

    struct Disk {
        int r, x, y, colour;
    };
    Randomize(kSeed);
    std::vector<Disk> disks;
    for (int i = 1; i <= 90; ++i) {
        const int r = Random(50);
        const int x = Random(639);
        const int y = Random(479);
        disks.push_back({r, x, y, static_cast<int>(std::lround(i / 3.0))});
    }
    int checked = 0;
    for (size_t i = 0; i < disks.size(); ++i) {
        // The colour at disk i's centre is that of the last disk surely covering it;
        // centres near a later disk's rim are left out.
        int expected = disks[i].r >= 2 ? disks[i].colour : -1;
        bool doubtful = false;
        for (size_t j = i + 1; j < disks.size(); ++j) {
            const double distance = std::hypot(disks[i].x - disks[j].x, disks[i].y - disks[j].y);
            if (distance <= disks[j].r - 1.5) {
                expected = disks[j].colour;
            } else if (distance < disks[j].r + 1.5) {
                doubtful = true;
            }
        }
        if (doubtful || expected < 0) continue;
        EXPECT_EQ(image.At(disks[i].x, disks[i].y), expected) << "disk " << i + 1;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST_F(GeneratorsTest, MessageDrawsTheTypedLineAndMolvexForAnEmptyOne) {
    auto messageFile = [&](std::string_view line) {
        HeadlessPlatform run(kSeed);
        run.Keys("GI0M").Line(line).Keys("XQ");
        EXPECT_EQ(Run(), 0);
        EXPECT_NE(run.Transcript().find(line.substr(0, 255)), std::string::npos) << "echo";
        return folder.Read("MOLVEX.BMP");
    };
    const std::vector<uint8_t> empty = messageFile("");
    const std::vector<uint8_t> named = messageFile("MOLVEX");
    const std::vector<uint8_t> other = messageFile("Zq7");
    ASSERT_EQ(empty.size(), 65078u);
    EXPECT_EQ(empty, named);
    EXPECT_NE(other, named);
    std::set<int> colours(named.begin() + kPixelsAt, named.end());
    EXPECT_EQ(colours, (std::set<int>{0, 10}));

    // Only the first 255 characters count: more would shift the centred text.
    const std::string longest(255, 'A');
    EXPECT_EQ(messageFile(longest + "BBB"), messageFile(longest));
}

// ---- G then P ----

TEST_F(GeneratorsTest, PatternFileIsTheRampWithNoiseInTheOrderOfTheDraws) {
    folder.Write("PT1.BMP", test::SimpleBitmap(300, 4));  // a wider pattern chosen before
    platform.Keys("GP0").Keys("5").Keys("XQ");
    ASSERT_EQ(Run(), 0);
    const std::vector<uint8_t> bytes = folder.Read("RURADIZU.BMP");
    ASSERT_EQ(bytes.size(), 11078u);
    ExpectGeneratedHeaders(bytes, 100, 100);
    ExpectPaletteIsScreenPalette(bytes);
    EXPECT_FALSE(PaletteAllBlack());

    auto stored = [&](int n, int i) { return bytes[kPixelsAt + (99 - n) * 100 + i]; };
    // Row 50 carries no noise: 50 down to 0, then 255 down to 207.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(stored(50, i), (50 - i + 256) % 256) << i;
    EXPECT_TRUE((std::set<int>{148, 99, 50, 1, 208}).contains(stored(99, 0)));
    EXPECT_TRUE((std::set<int>{206, 0, 50, 100, 150}).contains(stored(0, 0)));

    // One draw per pixel, rows 99 to 0, columns 0 to 99.
    Randomize(kSeed);
    const Framebuffer& screen = ScreenBuffer();
    for (int n = 99; n >= 0; --n) {
        for (int i = 0; i < 100; ++i) {
            const int r = Random(5);
            ASSERT_EQ(stored(n, i), (1074 - i + (r - 2) * (50 - n)) % 256) << n << "," << i;
            ASSERT_EQ(screen.At(i, 99 + n), stored(n, i)) << "on screen " << n << "," << i;
        }
    }
    // The heading stays on the screen above the pattern.
    int headingPixels = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 320; ++x) headingPixels += screen.At(x, y) == 255;
    }
    EXPECT_GT(headingPixels, 100);

    EXPECT_EQ(settings.patternName, "RURADIZU.BMP");
    EXPECT_EQ(settings.maxRepeat, 100);
    EXPECT_EQ(settings.repeatScale, 100);
    EXPECT_EQ(patternHeader.info.biWidth, 100);
    EXPECT_EQ(currentHeader.info.biHeight, 100);
    EXPECT_TRUE(SettingsRow("Pattern: ").starts_with("Pattern: RURADIZU.BMP "));
    EXPECT_NE(SettingsRow("Pattern: ").find("Repeat Scale: 100 "), std::string::npos);
}

// ---- G then C ----

TEST_F(GeneratorsTest, ColorMapFileHas256LinesThatReadBackAsTheScreenPalette) {
    platform.Keys("GC2XQ");
    ASSERT_EQ(Run(), 0);
    const std::vector<uint8_t> raw = folder.Read("MOLVEX.MAP");
    const std::string text(raw.begin(), raw.end());
    std::string expected;
    for (const PaletteEntry& e : screenPalette) {
        expected += std::to_string(e.red) + " " + std::to_string(e.green) + " " +
                    std::to_string(e.blue) + "\r\n";
    }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
    EXPECT_EQ(settings.colorMapName, "MOLVEX.MAP");
    EXPECT_EQ(SettingsRow("Color Map: ").find("-->"), std::string::npos);
    EXPECT_TRUE(SettingsRow("Color Map: ").starts_with("Color Map: MOLVEX.MAP "));

    // Degree 8: each entry steps one component of the one before by -7 .. +8.
    auto step = [](uint8_t from, uint8_t to) { return (to - from + 256 + 7) % 256 - 7; };
    for (int i = 1; i < 256; ++i) {
        const PaletteEntry &a = screenPalette[i - 1], &b = screenPalette[i];
        int moved = 0;
        for (int s : {step(a.red, b.red), step(a.green, b.green), step(a.blue, b.blue)}) {
            if (s == 0) continue;
            ++moved;
            EXPECT_TRUE(s >= -7 && s <= 8) << "entry " << i << " step " << s;
        }
        EXPECT_LE(moved, 1) << "entry " << i;
    }

    // A fresh run that loads the file as its colour map ends with the same table.
    const PaletteTable generated = screenPalette;
    std::filesystem::copy_file("MOLVEX.MAP", "MOL1.MAP");
    HeadlessPlatform second(kSeed + 1);
    second.Keys("DC2XQ");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.colorMapName, "MOL1.MAP");
    EXPECT_EQ(screenPalette, generated);
}

// ---- a file that cannot be created ----

struct UncreatableCase {
    char kind;
    const char* name;
};

void PrintTo(const UncreatableCase& c, std::ostream* out) {
    *out << "G then " << c.kind << ", " << c.name;
}

class UncreatableFileTest : public GeneratorsTest,
                            public ::testing::WithParamInterface<UncreatableCase> {};

TEST_P(UncreatableFileTest, ADirectoryOfThatNameEndsWithTheRuntimeErrorReport) {
    std::filesystem::create_directory(GetParam().name);
    platform.Key('G').Key(GetParam().kind).Keys("0TXXQ");
    EXPECT_EQ(Run(), 5);
    EXPECT_NE(platform.Transcript().find("Runtime error 5 at "), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(GetParam().name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              2);  // the driver file and the directory: nothing else was written
}

INSTANTIATE_TEST_SUITE_P(Generators, UncreatableFileTest,
                         ::testing::Values(UncreatableCase{'I', "MOLVEX.BMP"},
                                           UncreatableCase{'P', "RURADIZU.BMP"},
                                           UncreatableCase{'C', "MOLVEX.MAP"}));

}  // namespace
}  // namespace molvex
