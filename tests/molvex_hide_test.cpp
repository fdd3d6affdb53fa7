// molvex-hide as a user runs it: the built binary with arguments, its exit status,
// its messages and the files it writes, set beside the file the menu's H command
// writes from the same files and settings.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "platform/headless.h"
#include "tests/test_bitmaps.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"
#include "ui/program.h"

namespace molvex {
namespace {

using test::BitmapSpec;
using test::Entries;
using test::MakePng;
using test::PixelRows;
using test::Slurp;
using test::ToolRun;

constexpr int kEnter = 13;
constexpr uint32_t kSeed = 4242;

// ---- running the tool ----

// Runs the tool in the current folder (the test's own).
ToolRun RunTool(const std::vector<std::string>& arguments) {
    return test::RunBuilt("molvex-hide", arguments);
}

// ---- the menu ----

struct MenuChoice {
    std::string zScale;  // typed at the Z dialog, or empty for none
    std::string repeat;  // typed at the R dialog, or empty
    char symmetryKey = 'S';
    char typeKey = 'N';
    int modeKey = '0';
    char paletteKey = 'O';
};

// H through the menu on TORUS.BMP and PT1.BMP; the bytes of HIDDEN.BMP.
std::vector<uint8_t> MenuHide(const test::TempFolder& folder, const MenuChoice& choice,
                              bool window = false) {
    HeadlessPlatform platform(kSeed);
    platform.SetWindow(window);
    if (!choice.zScale.empty()) platform.Keys("Z").Line(choice.zScale);
    if (!choice.repeat.empty()) platform.Keys("R").Line(choice.repeat);
    platform.Keys(std::string{'S', choice.symmetryKey, 'T', choice.typeKey, 'H'});
    platform.Key(choice.modeKey).Key(choice.paletteKey).Keys("XQ");
    ResetProgramState();
    EXPECT_EQ(RunProgram(), 0);
    std::vector<uint8_t> bytes = folder.Read("HIDDEN.BMP");
    std::filesystem::remove(folder.Path() / "HIDDEN.BMP");
    return bytes;
}

// The same choice as options of the tool.
std::vector<std::string> OptionsFor(const MenuChoice& choice) {
    std::vector<std::string> options;
    if (!choice.zScale.empty()) options.insert(options.end(), {"--z-scale", choice.zScale});
    if (!choice.repeat.empty()) options.insert(options.end(), {"--repeat", choice.repeat});
    const char* symmetry = choice.symmetryKey == 'L'   ? "ltr"
                           : choice.symmetryKey == 'R' ? "rtl"
                                                       : "symm";
    options.insert(options.end(), {"--symmetry", symmetry});
    if (choice.typeKey == 'I') options.push_back("--invert");
    if (choice.modeKey != kEnter) {
        options.insert(options.end(),
                       {"--mode", std::string(1, static_cast<char>(choice.modeKey))});
    }
    if (choice.paletteKey == 'M') {
        options.push_back("--palette=map:MOL1.MAP");
    } else if (choice.paletteKey != 'O') {
        options.push_back(std::string("--palette=random:") + choice.paletteKey);
    }
    options.push_back("--seed=" + std::to_string(kSeed));
    return options;
}

std::vector<uint8_t> ToolHide(const test::TempFolder& folder, std::vector<std::string> options,
                              const std::string& depth = "TORUS.BMP",
                              const std::string& pattern = "PT1.BMP",
                              const std::string& output = "tool.bmp") {
    // Every depth image, whatever its kind, by the menu's method.
    options.insert(options.end(), {"--method=classic", depth, pattern, output});
    const ToolRun run = RunTool(options);
    EXPECT_EQ(run.status, 0) << run.err;
    // The fixtures' depths pass the repeat on purpose, as the menu draws them.
    EXPECT_EQ(test::WithoutLinesHolding(run.err, output + ": warning: depths shift pixels"), "");
    std::vector<uint8_t> bytes = folder.Read(output);
    std::filesystem::remove(folder.Path() / output);
    return bytes;
}

// ---- fixtures ----

// A raised disc and a step on a slope: depths below and above the repeat.
PixelRows DepthPicture(int width, int height) {
    return test::MakeRows(width, height, [&](int x, int y) {
        const int dx = x - width / 2, dy = y - height / 2;
        if (dx * dx + dy * dy < (height / 3) * (height / 3)) return uint8_t{90};
        return static_cast<uint8_t>(x > width * 3 / 4 ? 40 : (x + y) / 16 % 30);
    });
}

BitmapSpec EightBit(const PixelRows& rows, std::vector<PaletteEntry> palette = {}) {
    BitmapSpec spec;
    spec.width = static_cast<int32_t>(rows.front().size());
    spec.height = static_cast<int32_t>(rows.size());
    spec.rows = rows;
    if (!palette.empty()) spec.palette = palette;
    return spec;
}

BitmapSpec PatternSpec(int width, int height) {
    return EightBit(
        test::MakeRows(width, height,
                       [](int x, int y) { return static_cast<uint8_t>(x * 5 + y * 3); }),
        test::TestPalette(256));
}

// RLE8 rows: runs of equal bytes, each row ended by 0 0, the bitmap by 0 1.
std::vector<uint8_t> Rle8(const PixelRows& rows) {
    std::vector<uint8_t> data;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (size_t x = 0; x < row->size();) {
            size_t run = 1;
            while (x + run < row->size() && run < 255 && (*row)[x + run] == (*row)[x]) ++run;
            data.insert(data.end(), {static_cast<uint8_t>(run), (*row)[x]});
            x += run;
        }
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

std::string ColourMapText() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += std::to_string(i) + " " + std::to_string(255 - i) + " " +
                std::to_string(i * 3 % 256) + "\r\n";
    }
    return text;
}

class MolvexHideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteDriverFile(folder);
        folder.Write("MOL1.MAP", ColourMapText());
    }
    void Put(const std::string& name, const BitmapSpec& spec) const {
        folder.Write(name, test::EncodeBitmap(spec));
    }
    test::TempFolder folder;
};

// ---- the same file as the menu ----

// A 330 x 210 picture is wider and taller than mode 0, so the mode decides both the
// caption and what the screen could hold; Z 0.7 (the stored real lies below 0.7) and
// a repeat of 50 with a 64-pixel pattern take the engine off its easy paths.
TEST_F(MolvexHideTest, WritesTheMenusFileForEverySymmetryHideTypeAndPalette) {
    Put("TORUS.BMP", EightBit(DepthPicture(330, 210)));
    Put("PT1.BMP", PatternSpec(64, 40));
    const std::vector<MenuChoice> choices = {
        {"0.7", "50", 'L', 'N', '0', 'O'}, {"0.7", "50", 'S', 'N', '2', '3'},
        {"0.7", "50", 'R', 'N', '6', 'M'}, {"1.5", "", 'L', 'I', '5', '8'},
        {"", "", 'S', 'I', '0', 'O'},      {"2", "10", 'R', 'I', '4', 'M'},
    };
    std::vector<uint8_t> previous;
    for (const MenuChoice& choice : choices) {
        SCOPED_TRACE(std::string("symmetry ") + choice.symmetryKey + ", type " + choice.typeKey +
                     ", mode " + static_cast<char>(choice.modeKey) + ", palette " +
                     choice.paletteKey);
        const std::vector<uint8_t> menu = MenuHide(folder, choice);
        ASSERT_EQ(menu.size(), 1078u + 210u * 332u);
        EXPECT_EQ(ToolHide(folder, OptionsFor(choice)), menu);
        EXPECT_NE(menu, previous);
        previous = menu;
    }
}

// Run-length coded and packed inputs, a long header with a short palette, and a
// pattern with fewer rows than the picture: the tool hands them to the engine as
// they are, so it reads them exactly as the menu does.
TEST_F(MolvexHideTest, WritesTheMenusFileForEveryCodingMolvexReads) {
    const PixelRows depth = DepthPicture(101, 77);
    BitmapSpec rle = EightBit(depth);
    rle.compression = 1;
    rle.rawData = Rle8(depth);
    BitmapSpec oneBit = EightBit(test::MakeRows(
        101, 77, [](int x, int y) { return static_cast<uint8_t>((x / 9 + y / 7) % 2); }));
    oneBit.bitCount = 1;
    BitmapSpec longHeader = EightBit(depth, test::TestPalette(16));
    longHeader.infoSize = 124;
    longHeader.clrUsed = 16;
    longHeader.xPelsPerMeter = 2835;

    BitmapSpec fourBitPattern = EightBit(
        test::MakeRows(40, 13, [](int x, int y) { return static_cast<uint8_t>((x + y) % 16); }),
        test::TestPalette(16));
    fourBitPattern.bitCount = 4;
    const PixelRows patternRows = PatternSpec(45, 9).rows;
    BitmapSpec rlePattern = EightBit(patternRows, test::TestPalette(256));
    rlePattern.compression = 1;
    rlePattern.rawData = Rle8(patternRows);

    struct Case {
        const char* name;
        BitmapSpec depth, pattern;
    };
    const std::vector<Case> cases = {{"RLE8 depth, 4-bit pattern", rle, fourBitPattern},
                                     {"1-bit depth, RLE8 pattern", oneBit, rlePattern},
                                     {"124-byte header", longHeader, PatternSpec(45, 9)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("TORUS.BMP", c.depth);
        Put("PT1.BMP", c.pattern);
        for (const char palette : {'O', '5'}) {
            const MenuChoice choice{"", "35", 'S', 'N', '0', palette};
            EXPECT_EQ(ToolHide(folder, OptionsFor(choice)), MenuHide(folder, choice));
        }
    }
}

// Without --mode the tool takes the mode menu's default as it stands with a window
// (hardware class 9): 800 x 600 for a 700 x 300 picture.
TEST_F(MolvexHideTest, DefaultModeIsTheMenusDefaultWithAWindow) {
    Put("TORUS.BMP", EightBit(DepthPicture(700, 300)));
    Put("PT1.BMP", PatternSpec(64, 40));
    MenuChoice choice{"", "", 'S', 'N', kEnter, 'O'};
    const std::vector<uint8_t> menu = MenuHide(folder, choice, true);
    EXPECT_EQ(ToolHide(folder, OptionsFor(choice)), menu);
    EXPECT_NE(ToolHide(folder, {"--mode", "0"}), menu);  // the mode does change the file
}

// With no caption every row is the synthesised row: on flat ground, the pattern
// shifted by half a repeat ("LTR"), also in the bottom band.
TEST_F(MolvexHideTest, NoCaptionLeavesTheBandAsSynthesised) {
    Put("TORUS.BMP", EightBit(test::MakeRows(120, 90, [](int, int) { return uint8_t{0}; })));
    Put("PT1.BMP", EightBit({{100, 101, 102, 103, 104, 105, 106, 107}}));
    const std::vector<uint8_t> bytes =
        ToolHide(folder, {"--no-caption", "--symmetry=ltr", "--mode=6"});
    const PixelRows rows = test::RowsOf8BitFile(bytes, 120, 90);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) ASSERT_EQ(rows[y][x], 100 + (x + 4) % 8) << x << "," << y;
    }
    EXPECT_NE(ToolHide(folder, {"--symmetry=ltr", "--mode=6"}), bytes);
}

// A command line names files as the system does: a backslash, a leading drive-like
// "C:" and the name NUL are parts of ordinary names here, for inputs and outputs.
TEST_F(MolvexHideTest, NamesAreTheFilesTheyNameOnThisSystem) {
    Put("TORUS.BMP", EightBit(DepthPicture(60, 50)));
    Put("PT1.BMP", PatternSpec(64, 40));
    const std::vector<uint8_t> expected = ToolHide(folder, {"--mode=0"});
    for (const std::string name : {"C:depth.bmp", "back\\slash.bmp", "nul"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file("TORUS.BMP", name);
        std::filesystem::copy_file("PT1.BMP", name + ".pattern");
        EXPECT_EQ(ToolHide(folder, {"--mode=0"}, name, name + ".pattern", name + ".out.bmp"),
                  expected);
        EXPECT_EQ(ToolHide(folder, {"--mode=0"}, "TORUS.BMP", "PT1.BMP", "x\\" + name + ".BMP"),
                  expected);
    }
}

// ---- usage and failures ----

TEST_F(MolvexHideTest, BadUsageEndsWithStatus2AndAHint) {
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"TORUS.BMP", "PT1.BMP"},
        {"TORUS.BMP", "PT1.BMP", "a.bmp", "b.bmp"},
        {"--mode", "7", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--symmetry=up", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--palette=random:9", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--palette=grey", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--z-scale", ".5", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--method=classic", "--repeat=1.5", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--seed=-1", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--invert=yes", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"--bogus", "TORUS.BMP", "PT1.BMP", "a.bmp"},
        {"TORUS.BMP", "PT1.BMP", "a.bmp", "--repeat"},
        {"--out-dir", "out", "PT1.BMP"},
    };
    for (const auto& line : lines) {
        std::string shown;
        for (const auto& argument : line) shown += argument + " ";
        SCOPED_TRACE(shown);
        const ToolRun run = RunTool(line);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with("molvex-hide: ")) << run.err;
        EXPECT_TRUE(run.err.ends_with("\nTry 'molvex-hide --help' for more information.\n"));
        EXPECT_FALSE(folder.Exists("a.bmp"));
    }
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: molvex-hide [OPTION]... DEPTH PATTERN OUTPUT\n"));
    EXPECT_EQ(RunTool({"--version"}).out, "molvex-hide (MOLVEX) 2.0\n");
}

// Each failure is one line naming the file and the problem, status 1, and leaves no
// file behind: neither the output nor a temporary one.
TEST_F(MolvexHideTest, RefusedOrUnreadableInputsAndUnwritableOutputsEndWithStatus1) {
    Put("TORUS.BMP", EightBit(DepthPicture(50, 40)));
    Put("PT1.BMP", PatternSpec(64, 40));
    std::vector<uint8_t> shortFile = test::EncodeBitmap(EightBit(DepthPicture(50, 40)));
    shortFile.resize(1078 + 52 * 10);
    folder.Write("SHORT.BMP", shortFile);
    BitmapSpec topDown = EightBit(DepthPicture(50, 40));
    topDown.height = -40;
    Put("TOPDOWN.BMP", topDown);
    BitmapSpec sixteen = EightBit(DepthPicture(50, 40));
    sixteen.bitCount = 16;
    sixteen.rawData.assign(100 * 40, 0);
    Put("SIXTEEN.BMP", sixteen);
    folder.Write("BAD.MAP", "1 2 3\r\n12,5 6 7\r\n");
    folder.Write("NOT.PNG", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    const std::vector<std::string> fixtures = Entries(folder.Path());

    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"MISSING.BMP", "PT1.BMP", "out.bmp"},
         "MISSING.BMP: cannot open: No such file or directory"},
        {{"TORUS.BMP", "MISSING.BMP", "out.bmp"},
         "MISSING.BMP: cannot open: No such file or directory"},
        {{"SHORT.BMP", "PT1.BMP", "out.bmp"}, "SHORT.BMP: the file ends too early"},
        {{"TOPDOWN.BMP", "PT1.BMP", "out.bmp"},
         "TOPDOWN.BMP is stored top-down (negative height), which is not supported."},
        {{"SIXTEEN.BMP", "PT1.BMP", "out.bmp"},
         "SIXTEEN.BMP: 16 bits per pixel; only 1, 4, 8, 24 and 32 are supported"},
        {{"NOT.PNG", "PT1.BMP", "out.png"}, "NOT.PNG: not a readable PNG file: "},
        {{"--palette=map:BAD.MAP", "TORUS.BMP", "PT1.BMP", "out.bmp"},
         "BAD.MAP: text that is not a number"},
        {{"--palette=map:NO.MAP", "TORUS.BMP", "PT1.BMP", "out.bmp"},
         "NO.MAP: cannot open: No such file or directory"},
        {{"TORUS.BMP", "PT1.BMP", "TORUS.BMP"},
         "TORUS.BMP: is the depth image TORUS.BMP; choose another output"},
        {{"TORUS.BMP", "PT1.BMP", "./PT1.BMP"},
         "./PT1.BMP: is the pattern PT1.BMP; choose another output"},
        {{"TORUS.BMP", "PT1.BMP", "NOFOLDER/out.bmp"},
         "NOFOLDER/out.bmp: cannot write: No such file or directory"},
    };
    const std::vector<uint8_t> depthBefore = folder.Read("TORUS.BMP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1] + " " + c.arguments[2]);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, 1);
        if (c.message.ends_with(": ")) {  // libpng's own words follow
            EXPECT_TRUE(run.err.starts_with("molvex-hide: " + c.message)) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        } else {
            EXPECT_EQ(run.err, "molvex-hide: " + c.message + "\n");
        }
        EXPECT_EQ(Entries(folder.Path()), fixtures);
    }
    EXPECT_EQ(folder.Read("TORUS.BMP"), depthBefore);
}

// ---- PNG and deep bitmaps ----

void WritePng(const std::string& name, const test::PngFixture& spec) {
    test::WriteFileBytes(name, test::EncodePng(spec));
}

// Rows of red, green, blue as a 24- or 32-bit bitmap; a 32-bit one with colour masks
// stores them as 0x00BBGGRR words behind its masks.
std::vector<uint8_t> DeepBitmap(int bitCount, const std::vector<std::vector<png_color>>& rows,
                                bool topDown = false, bool masks = false) {
    BitmapSpec spec;
    if (masks) {  // the three masks stand where a palette would
        spec.compression = 3;
        spec.palette = {{0xFF, 0, 0, 0}, {0, 0xFF, 0, 0}, {0, 0, 0xFF, 0}};
    }
    spec.width = static_cast<int32_t>(rows.front().size());
    const auto height = static_cast<int32_t>(rows.size());
    spec.height = topDown ? -height : height;
    spec.bitCount = static_cast<uint16_t>(bitCount);
    const size_t stride = (rows.front().size() * bitCount / 8 + 3) / 4 * 4;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = topDown ? rows[r] : rows[rows.size() - 1 - r];
        std::vector<uint8_t> stored(stride, 0);
        for (size_t x = 0; x < row.size(); ++x) {
            uint8_t* at = &stored[x * bitCount / 8];
            at[0] = masks ? row[x].red : row[x].blue;
            at[1] = row[x].green;
            at[2] = masks ? row[x].blue : row[x].red;
        }
        spec.rawData.insert(spec.rawData.end(), stored.begin(), stored.end());
    }
    return test::EncodeBitmap(spec);
}

// Each kind of depth image the tool converts (16-bit grey PNG, interlaced palette
// PNG, colour PNG, 24-bit bitmap) hides as the 8-bit bitmap of its depths does. The
// picture is wider than the repeat, so its depths reach the output; the depths of
// each kind of pixel are checked one by one in picture_depths_test.cpp.
TEST_F(MolvexHideTest, WideDepthImagesOfEveryKindHideAsTheirEightBitBitmap) {
    constexpr int kWidth = 160, kHeight = 60;
    const PixelRows depths = DepthPicture(kWidth, kHeight);
    Put("PT1.BMP", PatternSpec(64, 40));
    Put("TORUS.BMP", EightBit(depths));
    const std::vector<uint8_t> expected = ToolHide(folder, {"--mode=0"});

    test::PngFixture grey16 = MakePng(kWidth, kHeight, PNG_COLOR_TYPE_GRAY, 16);
    test::PngFixture palette = MakePng(kWidth, kHeight, PNG_COLOR_TYPE_PALETTE);
    palette.palette.assign(256, png_color{1, 2, 3});
    palette.interlaced = true;
    test::PngFixture colour = MakePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB);
    std::vector<std::vector<png_color>> greyRows;
    for (const auto& row : depths) {
        greyRows.emplace_back();
        for (uint8_t d : row) {
            grey16.samples.push_back(static_cast<uint16_t>(257 * d));
            palette.samples.push_back(d);
            // Grey as colour: its luminance is d again.
            colour.samples.insert(colour.samples.end(), {d, d, d});
            greyRows.back().push_back(png_color{d, d, d});
        }
    }
    WritePng("grey16.png", grey16);
    WritePng("palette.png", palette);
    WritePng("colour.png", colour);
    folder.Write("depth24.bmp", DeepBitmap(24, greyRows));
    for (const char* depth : {"grey16.png", "palette.png", "colour.png", "depth24.bmp"}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(ToolHide(folder, {"--mode=0"}, depth), expected);
    }
}

// A 24-bit pattern of few colours keeps them exactly, so the picture shows the
// colours the 8-bit pattern gives.
TEST_F(MolvexHideTest, DeepBitmapPatternsKeepTheirOwnColours) {
    const BitmapSpec pattern = PatternSpec(60, 30);
    std::vector<std::vector<png_color>> patternColours;
    for (const auto& row : pattern.rows) {
        patternColours.emplace_back();
        for (uint8_t index : row) {
            const PaletteEntry& entry = (*pattern.palette)[index];
            patternColours.back().push_back(png_color{entry.red, entry.green, entry.blue});
        }
    }
    Put("PT1.BMP", pattern);
    Put("TORUS.BMP", EightBit(DepthPicture(90, 60)));
    // The caption is index 100, whatever colour that is: it is left out here.
    const std::vector<uint8_t> eightBit = ToolHide(folder, {"--no-caption"});
    folder.Write("pattern24.bmp", DeepBitmap(24, patternColours));
    const std::vector<uint8_t> deep =
        ToolHide(folder, {"--no-caption"}, "TORUS.BMP", "pattern24.bmp");
    ASSERT_EQ(deep.size(), eightBit.size());
    for (size_t at = 1078; at < deep.size(); ++at) {
        const auto colour = [](const std::vector<uint8_t>& bytes, size_t at) {
            return test::U32At(bytes, 54 + 4 * static_cast<size_t>(bytes[at])) & 0xFFFFFF;
        };
        ASSERT_EQ(colour(deep, at), colour(eightBit, at)) << "byte " << at;
    }
}

// A colour pattern of more than 256 colours is reduced to a palette close to them: on
// flat ground with no caption each pixel shows, nearly, the pattern's colour that
// the synthesis puts there (the pattern's row y mod 30, shifted by half a repeat).
TEST_F(MolvexHideTest, ColourPngPatternIsReducedToAPaletteNearItsColours) {
    Put("TORUS.BMP", EightBit(test::MakeRows(90, 60, [](int, int) { return uint8_t{0}; })));
    test::PngFixture pattern = MakePng(60, 30, PNG_COLOR_TYPE_RGB);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            pattern.samples.insert(pattern.samples.end(), {static_cast<uint16_t>(x * 4),
                                                           static_cast<uint16_t>(y * 8), 77});
        }
    }
    WritePng("pattern.png", pattern);
    const std::vector<uint8_t> bytes =
        ToolHide(folder, {"--no-caption", "--symmetry=ltr"}, "TORUS.BMP", "pattern.png");
    const PixelRows rows = test::RowsOf8BitFile(bytes, 90, 60);
    std::vector<bool> used(256);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            const size_t entry = 54 + 4 * static_cast<size_t>(rows[y][x]);
            used[rows[y][x]] = true;
            ASSERT_NEAR(bytes[entry + 2], (x + 30) % 60 * 4, 12) << x << "," << y;
            ASSERT_NEAR(bytes[entry + 1], y % 30 * 8, 12) << x << "," << y;
            ASSERT_NEAR(bytes[entry], 77, 12) << x << "," << y;
        }
    }
    EXPECT_GT(std::count(used.begin(), used.end(), true), 200);
}

// An output ending in .png holds the bitmap's pixels and palette; read back as a
// depth image it gives the same picture as the bitmap does.
TEST_F(MolvexHideTest, PngOutputHoldsTheBitmapsPixelsAndPalette) {
    Put("TORUS.BMP", EightBit(DepthPicture(75, 50)));
    Put("PT1.BMP", PatternSpec(64, 40));
    const std::vector<std::string> options = {"--palette=random:4", "--seed=7", "--mode=0"};
    const std::vector<uint8_t> bitmap =
        ToolHide(folder, options, "TORUS.BMP", "PT1.BMP", "out.bmp");
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"TORUS.BMP", "PT1.BMP", "out.png"});
    ASSERT_EQ(RunTool(arguments).status, 0);

    const test::DecodedPng png = test::DecodePng("out.png");
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.palette.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(png.palette[i].blue, bitmap[54 + 4 * i]);
        EXPECT_EQ(png.palette[i].green, bitmap[55 + 4 * i]);
        EXPECT_EQ(png.palette[i].red, bitmap[56 + 4 * i]);
    }
    EXPECT_EQ(test::RowsOf(png), test::RowsOf8BitFile(bitmap, 75, 50));

    folder.Write("out.bmp", bitmap);
    EXPECT_EQ(ToolHide(folder, {"--mode=0"}, "out.png", "PT1.BMP", "again1.bmp"),
              ToolHide(folder, {"--mode=0"}, "out.bmp", "PT1.BMP", "again2.bmp"));
}

// Many depth images: one output each in the folder, named after its input with the
// extension of its format (a PNG depth image gives a bitmap with --format=bmp), each
// the file a run on its own makes; a failing one is reported and the others are
// still made.
TEST_F(MolvexHideTest, OutDirMakesOneOutputPerDepthImageNamedAfterIt) {
    Put("PT1.BMP", PatternSpec(64, 40));
    Put("a.bmp", EightBit(DepthPicture(80, 60)));
    std::filesystem::create_directory("in");
    test::PngFixture grey = MakePng(70, 40);
    for (int i = 0; i < 70 * 40; ++i) grey.samples.push_back(static_cast<uint16_t>(i % 70));
    WritePng("in/b.png", grey);

    const ToolRun run = RunTool({"--method=classic", "--mode=1", "--format=bmp", "--out-dir", "out",
                                 "PT1.BMP", "a.bmp", "in/missing.bmp", "in/b.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::WithoutLinesHolding(run.err, "warning: depths shift pixels"),
              "molvex-hide: in/missing.bmp: cannot open: No such file or directory\n");
    EXPECT_EQ(Entries("out"), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(folder.Read("out/a.bmp"),
              ToolHide(folder, {"--mode=1"}, "a.bmp", "PT1.BMP", "a1.bmp"));
    ASSERT_EQ(RunTool({"--method=classic", "--mode=1", "in/b.png", "PT1.BMP", "b1.png"}).status, 0);
    ASSERT_EQ(RunTool({"--method=classic", "--mode=1", "in/b.png", "PT1.BMP", "b1.bmp"}).status, 0);
    EXPECT_EQ(folder.Read("out/b.bmp"), folder.Read("b1.bmp"));
    EXPECT_EQ(test::RowsOf(test::DecodePng("b1.png")).size(), 40u);
}

// On a terminal a batch keeps one progress line, the file in hand of the total and,
// once one is done, the time left; wiped before a message and at the end; the
// message itself stays.
TEST_F(MolvexHideTest, BatchShowsAProgressLineOnATerminal) {
    Put("PT1.BMP", PatternSpec(64, 40));
    // Shallow depths: no warning joins the lines.
    folder.Write("a.bmp", test::SimpleBitmap(40, 30, 5));
    folder.Write("b.bmp", test::SimpleBitmap(40, 30, 5));
    const std::vector<std::string> line = {"--out-dir", "out",         "PT1.BMP",
                                           "a.bmp",     "missing.bmp", "b.bmp"};
    const ToolRun run = test::RunOnTerminal("molvex-hide", line);
    EXPECT_EQ(run.status, 1);
    const std::string wipe = R"(\r\x1b\[K)";
    const std::string left = "(, about [0-9]+ s left)?";
    EXPECT_TRUE(std::regex_match(
        run.out,
        std::regex(wipe + R"(\[1/3\] a\.bmp)" + wipe + R"(\[2/3\] missing\.bmp)" + left + wipe +
                   "molvex-hide: missing.bmp: cannot open: No such file or "
                   "directory\r\n" +
                   wipe + R"(\[3/3\] b\.bmp)" + left + wipe)))
        << run.out;
    EXPECT_EQ(Entries("out"), (std::vector<std::string>{"a.png", "b.png"}));

    // In a pipe, only the message.
    std::filesystem::remove_all("out");
    const ToolRun piped = RunTool(line);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "molvex-hide: missing.bmp: cannot open: No such file or directory\n");
}

}  // namespace
}  // namespace molvex
