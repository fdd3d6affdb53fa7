// Files written after the recolouring keep the colours the picture was shown in,
// and D O after a hide into NUL gives the notice instead of a read error.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "tests/test_support.h"
#include "ui/program.h"

namespace molvex {
namespace {

// One palette entry as a file stores it: blue, green, red, reserved.
struct FileEntry {
    int index;
    uint8_t blue, green, red;
};

FileEntry EntryOf(const std::vector<uint8_t>& bytes, int index) {
    const size_t at = 54 + 4 * static_cast<size_t>(index);
    EXPECT_EQ(bytes.at(at + 3), 0) << "reserved byte of entry " << index;
    return FileEntry{index, bytes.at(at), bytes.at(at + 1), bytes.at(at + 2)};
}

// The colours a graphics start shows, each 6-bit component c widened to
// c * 4 + c / 16 as the window shows it: 42 -> 170, 21 -> 85, 63 -> 255.
constexpr FileEntry kShownAtStart[] = {
    {0, 0, 0, 0},         // black
    {1, 170, 0, 0},       // blue (0, 0, 42)
    {6, 0, 85, 170},      // brown (42, 21, 0)
    {9, 255, 85, 85},     // light blue (21, 21, 63)
    {15, 255, 255, 255},  // white
    {31, 255, 255, 255},  // the last grey, 63
    {100, 101, 255, 48},  // cube (1, 5, 2): 12, 63, 25
    {250, 0, 0, 0},       // beyond the cube: black
};

void ExpectShownAtStart(const std::vector<uint8_t>& bytes) {
    ASSERT_GE(bytes.size(), 1078u);
    for (const FileEntry& want : kShownAtStart) {
        const FileEntry got = EntryOf(bytes, want.index);
        EXPECT_EQ(got.blue, want.blue) << "blue of entry " << want.index;
        EXPECT_EQ(got.green, want.green) << "green of entry " << want.index;
        EXPECT_EQ(got.red, want.red) << "red of entry " << want.index;
    }
}

class SavedPaletteTest : public ::testing::Test {
  protected:
    SavedPaletteTest() {
        test::WriteDriverFile(folder);
        folder.Write("TORUS.BMP", test::SimpleBitmap(64, 48, 3));
        folder.Write("PT1.BMP", test::SimpleBitmap(16, 8, 7));
    }
    // A fresh platform per run, so that its transcript is that run's.
    int Run(HeadlessPlatform& platform, std::string_view keys) {
        platform.Keys(keys);
        ResetProgramState();
        return RunProgram();
    }

    test::TempFolder folder;
};

struct LeftAtOnceCase {
    const char* name;
    std::string_view command;  // up to the recolouring
    const char* file;
};

// Each command in mode 0, its recolouring left with Space at once or after only the
// palette walk (P, then Q while the walk runs).
constexpr LeftAtOnceCase kLeftAtOnce[] = {
    {"H", "H0", "HIDDEN.BMP"},
    {"G I", "GI0X", "MOLVEX.BMP"},  // X: no shape
    {"G P", "GP0", "RURADIZU.BMP"},
};

TEST_F(SavedPaletteTest, LeavingTheRecolouringAtOnceStoresTheColoursShown) {
    for (const LeftAtOnceCase& c : kLeftAtOnce) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform platform;
        ASSERT_EQ(Run(platform, std::string(c.command) + " Q"), 0);
        ExpectShownAtStart(folder.Read(c.file));
    }
}

TEST_F(SavedPaletteTest, ThePaletteWalkDoesNotReachTheFile) {
    for (const LeftAtOnceCase& c : kLeftAtOnce) {
        SCOPED_TRACE(c.name);
        // The walk starts at entry 0 and changes the display's colour there.
        HeadlessPlatform platform;
        platform.Keys(c.command).Keys("P").TypedAhead('Q');
        ASSERT_EQ(Run(platform, " Q"), 0);
        ExpectShownAtStart(folder.Read(c.file));
    }
}

TEST_F(SavedPaletteTest, AGeneratedPatternKeepsItsColoursThroughAHideWithO) {
    // G P, Space; then H with that pattern and O: the pattern's own colours.
    HeadlessPlatform platform;
    ASSERT_EQ(Run(platform, "GP0 H0O Q"), 0);
    const std::vector<uint8_t> pattern = folder.Read("RURADIZU.BMP");
    const std::vector<uint8_t> hidden = folder.Read("HIDDEN.BMP");
    ExpectShownAtStart(pattern);
    ASSERT_GE(hidden.size(), 1078u);
    EXPECT_EQ(std::vector<uint8_t>(hidden.begin() + 54, hidden.begin() + 1078),
              std::vector<uint8_t>(pattern.begin() + 54, pattern.begin() + 1078));
}

TEST_F(SavedPaletteTest, APaletteKeyStillDecidesTheFile) {
    // O after a hide gives the pattern's grey palette: entry i is (i, i, i).
    HeadlessPlatform platform;
    ASSERT_EQ(Run(platform, "H0O Q"), 0);
    const std::vector<uint8_t> hidden = folder.Read("HIDDEN.BMP");
    for (int index : {0, 1, 15, 100, 255}) {
        const FileEntry got = EntryOf(hidden, index);
        EXPECT_EQ(got.blue, index);
        EXPECT_EQ(got.green, index);
        EXPECT_EQ(got.red, index);
    }
}

TEST_F(SavedPaletteTest, OutputFileCommandsAfterAHideIntoNulGiveTheNotice) {
    for (const char* command : {"DO", "IO"}) {
        SCOPED_TRACE(command);
        HeadlessPlatform platform;
        platform.Keys("CO").Line("NUL");
        ASSERT_EQ(Run(platform, "H0 " + std::string(command) + "XQ"), 0);
        EXPECT_NE(platform.Transcript().find("Hidden Output File Has Not Been Created Yet!!"),
                  std::string::npos);
        EXPECT_EQ(platform.KeysLeft(), 0);
    }
}

}  // namespace
}  // namespace molvex
