// The sample folder a first run starts in: made by make_sample, reproducibly, never
// over the user's files, and good for a hide straight away.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "test_bitmaps.h"
#include "test_support.h"
#include "tests/tool_runs.h"
#include "ui/program.h"

namespace molvex::test {
namespace {

namespace fs = std::filesystem;

// Tests the built make_sample tool from outside: each test runs it on a temporary folder and stops
// unless it exits with 0, since the checks after that read what it left. The bitmaps are checked
// as raw bytes at their header offsets, and where the picture itself matters Pixels turns the file
// into unpadded rows from the top, so that two pictures can be compared index by index. Two tests
// go on to drive the program in this process. They queue the keys on a HeadlessPlatform, call
// ResetProgramState and then RunProgram, in that order, and compare the bitmap it wrote with the
// sample files.
constexpr std::array<const char*, 5> kSampleFiles = {"SVGA256.BGI", "TORUS.BMP", "PT1.BMP",
                                                     "MOL1.MAP", "MOLVEX.DOC"};

// Gives what std::system returns, 0 for success, or -1 when the tool's path is empty, so a tool
// that was not built fails the caller's check for 0 instead of running an empty command. The
// single quotes keep a path with spaces together as one shell word.
int RunMakeSample(const fs::path& dir) {
    const fs::path tool = BuiltProgram("make_sample");
    if (tool.empty()) return -1;
    // Appended piece by piece: "'" + ... draws a false -Wrestrict from GCC 12.
    std::string command = "'";
    command += tool.string();
    command += "' '";
    command += dir.string();
    command += '\'';
    return std::system(command.c_str());
}

// A file that cannot be opened reads as an empty vector, without an error of its own.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Palette indices of an 8-bit bottom-up file, top row first.
std::vector<uint8_t> Pixels(const std::vector<uint8_t>& file) {
    const int width = I32At(file, 18), height = I32At(file, 22);
    // Each stored row is padded to a multiple of 4 bytes: a width of 101 takes 104. Only the width
    // is copied below, so the padding never reaches the result.
    const int stride = (width + 3) / 4 * 4;
    std::vector<uint8_t> pixels;
    // The last row stored is the top of the picture, hence the count downwards. The height has to
    // be positive; a negative one would give no pixels.
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = U32At(file, 10) + static_cast<size_t>(y) * stride;
        pixels.insert(pixels.end(), file.begin() + start, file.begin() + start + width);
    }
    return pixels;
}

TEST(SampleFolder, IsMadeTheSameOnEveryRunInANewFolder) {
    TempFolder folder;
    ASSERT_EQ(RunMakeSample(folder.Path() / "one"), 0);
    ASSERT_EQ(RunMakeSample(folder.Path() / "two" / "deeper"), 0);
    // Checked besides the bytes, because two missing files would both read as empty and compare
    // equal.
    EXPECT_EQ(Entries(folder.Path() / "one"),
              (std::vector<std::string>{"MOL1.MAP", "MOLVEX.DOC", "PT1.BMP", "SVGA256.BGI",
                                        "TORUS.BMP"}));
    for (const char* name : kSampleFiles) {
        EXPECT_EQ(ReadBytes(folder.Path() / "one" / name),
                  ReadBytes(folder.Path() / "two" / "deeper" / name))
            << name;
    }
}

TEST(SampleFolder, NeverReplacesWhatIsAlreadyThere) {
    TempFolder folder;
    folder.Write("torus.bmp", "my own depth image, in lower case");
    folder.Write("PT1.BMP", "my own pattern");
    folder.Write("HIDDEN.BMP", "a stereogram made before");
    ASSERT_EQ(RunMakeSample(folder.Path()), 0);
    // The second run also meets the files the first one made, and must still succeed.
    ASSERT_EQ(RunMakeSample(folder.Path()), 0);
    // No TORUS.BMP stands beside torus.bmp: a name that differs only in case counts as already
    // there.
    EXPECT_EQ(Entries(folder.Path()),
              (std::vector<std::string>{"HIDDEN.BMP", "MOL1.MAP", "MOLVEX.DOC", "PT1.BMP",
                                        "SVGA256.BGI", "torus.bmp"}));
    const auto text = [&](const char* name) {
        const auto bytes = folder.Read(name);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("torus.bmp"), "my own depth image, in lower case");
    EXPECT_EQ(text("PT1.BMP"), "my own pattern");
    EXPECT_EQ(text("HIDDEN.BMP"), "a stereogram made before");
}

TEST(SampleFolder, FilesSuitTheHideRun) {
    TempFolder folder;
    ASSERT_EQ(RunMakeSample(folder.Path()), 0);
    for (const char* name : {"TORUS.BMP", "PT1.BMP"}) {
        const auto file = folder.Read(name);
        const BitmapInfoHeader info = InfoHeaderAsRead(file);
        SCOPED_TRACE(name);
        EXPECT_EQ(U16At(file, 0), kBitmapSignature);
        // 14 bytes of file header, 40 of info header and 256 entries of 4 bytes make 1078.
        EXPECT_EQ(U32At(file, 10), 1078u);  // the full palette right behind the header
        EXPECT_EQ(info.biSize, 40);
        EXPECT_EQ(info.biBitCount, 8);
        EXPECT_EQ(info.biCompression, 0);
        EXPECT_EQ(U32At(file, 2), file.size());
        // For the 640x480 picture this is 1078 + 480 * 640 = 308278.
        EXPECT_EQ(file.size(),
                  1078u + static_cast<size_t>(info.biHeight) * ((info.biWidth + 3) / 4 * 4));
    }
    const BitmapInfoHeader pattern = InfoHeaderAsRead(folder.Read("PT1.BMP"));
    EXPECT_GE(pattern.biWidth, 100);
    EXPECT_LE(pattern.biWidth, 128);
    const BitmapInfoHeader depth = InfoHeaderAsRead(folder.Read("TORUS.BMP"));
    EXPECT_EQ(depth.biWidth, 640);
    EXPECT_EQ(depth.biHeight, 480);

    // Rich detail: many colours, and no two neighbouring pixels alike in most places.
    const auto pixels = Pixels(folder.Read("PT1.BMP"));
    std::array<bool, 256> used{};
    int changes = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        used[pixels[i]] = true;
        // The first pixel of a row is skipped, as the one before it in the vector ends the row
        // above. This also keeps i - 1 from wrapping round at i = 0.
        if (i % pattern.biWidth != 0 && pixels[i] != pixels[i - 1]) ++changes;
    }
    // Counts the palette indices in use, not whether their colours differ.
    EXPECT_GE(std::count(used.begin(), used.end(), true), 150);
    EXPECT_GE(changes, static_cast<int>(pixels.size()) / 3);

    // The colour map: 256 lines of "r g b" with CR LF.
    const auto map = folder.Read("MOL1.MAP");
    std::istringstream lines(std::string(map.begin(), map.end()));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // getline takes off the line feed but leaves the carriage return, so even a blank CR LF
        // line holds one character. back() needs at least that one.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "line " << count;
        int r = -1, g = -1, b = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b), 3) << line;
        for (int c : {r, g, b}) {
            EXPECT_GE(c, 0);
            EXPECT_LE(c, 255);
        }
        ++count;
    }
    EXPECT_EQ(count, 256);
}

TEST(SampleFolder, ManualIsPlainTextOfShortCrLfLines) {
    TempFolder folder;
    ASSERT_EQ(RunMakeSample(folder.Path()), 0);
    for (const char* name : {"MOLVEX.DOC", "SVGA256.BGI"}) {
        const auto bytes = folder.Read(name);
        SCOPED_TRACE(name);
        size_t lineStart = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            ASSERT_TRUE(bytes[i] == '\r' || bytes[i] == '\n' || (bytes[i] >= 32 && bytes[i] < 127))
                << "byte " << i;
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare line feed at byte " << i;
                // The CR and LF are not counted: "ab" from byte 0 has its line feed at byte 3, and
                // 3 - 1 - 0 = 2.
                EXPECT_LE(i - 1 - lineStart, 79u) << "a line longer than the screen at " << i;
                lineStart = i + 1;
            }
        }
    }
    const auto manual = folder.Read("MOLVEX.DOC");
    const std::string text(manual.begin(), manual.end());
    for (const char* topic : {"How to view", "Recolouring keys", "TORUS.BMP", "HIDDEN.BMP",
                              "MOL1.MAP", "0..8", "Z-Scale", "Repeat scale", "Symmetry"}) {
        // A topic must stand unbroken on one line of the manual; split by a CR LF it would not be
        // found.
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    }
}

// The doughnut in TORUS.BMP is the program's own standard doughnut at 640x480.
TEST(SampleFolder, TorusIsTheStandardDoughnut) {
    TempFolder folder;
    ASSERT_EQ(RunMakeSample(folder.Path()), 0);
    HeadlessPlatform platform;
    platform.Keys("GI2D q");  // generate the input: mode 2, doughnut, end recolouring
    ResetProgramState();
    ASSERT_EQ(RunProgram(), 0);
    ASSERT_TRUE(folder.Exists("MOLVEX.BMP"));
    const auto sample = Pixels(folder.Read("TORUS.BMP"));
    const auto standard = Pixels(folder.Read("MOLVEX.BMP"));
    ASSERT_EQ(sample.size(), standard.size());
    size_t differing = 0;
    // Each comparison adds 0 or 1, so a failure reports one number instead of two whole pictures.
    // The size check above keeps both indices in range.
    for (size_t i = 0; i < sample.size(); ++i) differing += sample[i] != standard[i];
    EXPECT_EQ(differing, 0u);
}

struct FirstHideCase {
    char recolourKey;
    const char* paletteFrom;  // the file whose colours the stereogram keeps
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FirstHideCase; without it a failure would show the case as raw bytes.
void PrintTo(const FirstHideCase& c, std::ostream* out) {
    *out << "key " << c.recolourKey << ", colours of " << c.paletteFrom;
}

class FirstHide : public ::testing::TestWithParam<FirstHideCase> {};

// H and Enter in the sample folder, with a window: a 640x480 stereogram whose
// rows repeat with the pattern's width where the picture is flat and not across
// the doughnut, in the colours of the recolouring key pressed.
TEST_P(FirstHide, MakesAStereogramOfTheDoughnut) {
    TempFolder folder;
    ASSERT_EQ(RunMakeSample(folder.Path()), 0);
    HeadlessPlatform platform;
    platform.SetWindow(true);
    // 13 is Enter. The space after the recolouring key ends the recolouring, and q leaves the
    // program.
    platform.Keys("h").Key(13).Key(GetParam().recolourKey).Keys(" q");
    ResetProgramState();
    ASSERT_EQ(RunProgram(), 0);

    const auto hidden = folder.Read("HIDDEN.BMP");
    // The exact size and both dimensions are asserted first because the row check below indexes
    // with a fixed width of 640.
    ASSERT_EQ(hidden.size(), 1078u + 640u * 480u);
    ASSERT_EQ(I32At(hidden, 18), 640);
    ASSERT_EQ(I32At(hidden, 22), 480);
    const auto pixels = Pixels(hidden);
    const int repeat = InfoHeaderAsRead(folder.Read("PT1.BMP")).biWidth;
    auto periodic = [&](int y) {
        // Compares each pixel with the one a pattern width to its right and stops where that would
        // leave the row: with a width of 120 the last x is 519.
        for (int x = 0; x + repeat < 640; ++x) {
            if (pixels[y * 640 + x] != pixels[y * 640 + x + repeat]) return false;
        }
        return true;
    };
    EXPECT_TRUE(periodic(10));    // above the doughnut
    EXPECT_FALSE(periodic(239));  // across it

    std::array<PaletteEntry, 256> expected{};
    if (std::string(GetParam().paletteFrom) == "PT1.BMP") {
        const auto pattern = folder.Read("PT1.BMP");
        for (int i = 0; i < 256; ++i) {
            // The entries start at byte 54, 4 bytes apart in the order blue, green, red, so entry
            // 1 is at 58.
            expected[i] = {pattern[54 + 4 * i], pattern[55 + 4 * i], pattern[56 + 4 * i], 0};
        }
    } else {
        const auto map = folder.Read(GetParam().paletteFrom);
        std::istringstream numbers(std::string(map.begin(), map.end()));
        for (auto& entry : expected) {
            int r = 0, g = 0, b = 0;
            // Extraction skips the CR LF like any other white space, so three numbers are read per
            // entry without splitting lines.
            numbers >> r >> g >> b;
            // The map lists red first but an entry begins with blue: "255 0 0" becomes {0, 0, 255,
            // 0}.
            entry = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
        }
    }
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry stored{hidden[54 + 4 * i], hidden[55 + 4 * i], hidden[56 + 4 * i],
                                  hidden[57 + 4 * i]};
        ASSERT_EQ(stored, expected[i]) << "palette entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RecolourKeys, FirstHide,
                         ::testing::Values(FirstHideCase{'o', "PT1.BMP"},
                                           FirstHideCase{'m', "MOL1.MAP"}),
                         [](const ::testing::TestParamInfo<FirstHideCase>& info) {
                             // The suffix may hold only letters, digits and underscores and must
                             // differ between cases; the keys give Key_o and Key_m.
                             return std::string("Key_") + info.param.recolourKey;
                         });

}  // namespace
}  // namespace molvex::test
