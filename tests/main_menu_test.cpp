// The program's start, its main menu screen and the ways it ends, driven headless.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

using test::Padded;

using test::TempFolder;

// Pads or cuts the left text to exactly 41 characters, so the right one starts in screen column
// 42. "Input: TORUS.BMP" has 16 characters and gets 25 blanks. The longest left text used here,
// "Color Map: NUL-->Need to Generate/Change", has 40 and keeps one blank before the right column.
std::string Settings2(const std::string& left, const std::string& right) {
    std::string row = left;
    row.resize(41, ' ');
    return row + right;
}

// The low four bits of a cell's attribute are its text colour; the mask drops the background bits,
// so 0x1F gives 15. Columns and rows count from 1.
int Foreground(const ConsoleBuffer& screen, int column, int row) {
    return screen.Cell(column, row).attribute & 0x0F;
}

// Colours of the non-blank cells of a row: every cell white except the spans given.
void ExpectRowColours(const ConsoleBuffer& screen, int row,
                      const std::vector<std::pair<std::string, int>>& spans) {
    const std::string text = screen.RowText(row);
    // Element 0 stands for screen column 1, the same shift as in the row's text, so both are read
    // with column - 1 below.
    std::vector<int> expected(kConsoleColumns, 15);
    for (const auto& [span, colour] : spans) {
        // The first match is the one coloured, so a span must not occur earlier in its row. "H" in
        // the menu's row 4 is found at offset 3, inside "(H)ide", before the H of "Hidden".
        auto at = text.find(span);
        // A missing span has to stop here, because npos would be used as an index in the next
        // line. The assertion leaves only this helper; the calling test goes on with its next row.
        ASSERT_NE(at, std::string::npos) << "row " << row << " lacks " << span;
        for (size_t i = 0; i < span.size(); ++i) expected[at + i] = colour;
    }
    for (int column = 1; column <= kConsoleColumns; ++column) {
        // A blank shows no text colour, so whatever attribute it carries is not compared.
        if (text[column - 1] == ' ') continue;
        EXPECT_EQ(Foreground(screen, column, row), expected[column - 1])
            << "row " << row << " column " << column << " '" << text[column - 1] << "'";
    }
}

// Gives each test its own folder and headless platform. A test fills the folder, queues keys,
// calls Run, and then looks at the console, the transcript or the screens recorded at key reads.
class MainMenuTest : public ::testing::Test {
  protected:
    // The pattern's width matters: its 128 pixels are what the menu shows as the Repeat Scale. The
    // driver file is needed as well, since without it the program ends before its menu.
    void PrepareSampleFolder() {
        test::WriteDriverFile(folder);
        folder.Write("TORUS.BMP", test::SimpleBitmap(64, 48));
        folder.Write("PT1.BMP", test::SimpleBitmap(128, 16));
        folder.Write("MOL1.MAP", "1 2 3\r\n");
    }
    int Run() {
        // Settings are global and outlive a run, so they are reset first; otherwise a test that
        // runs the program in a loop would start from the settings of the pass before.
        ResetProgramState();
        return RunProgram();
    }
    // The menu as it stood when the program read the quitting key.
    const ConsoleBuffer& MenuScreen() const { return platform.ScreensAtKeyReads().back(); }

    // Declared before the platform, so the folder is made first and removed last.
    TempFolder folder;
    HeadlessPlatform platform;
};

TEST_F(MainMenuTest, ShowsEveryLineOfTheMenuWithItsColours) {
    PrepareSampleFolder();
    // This is 2,048,000 KBytes, more than the menu's six digits can show, so row 23 is expected to
    // read 999999.
    platform.SetFreeBytes(2000LL * 1024 * 1024);
    // Must be switched on before Run: MenuScreen takes the last recorded screen and has nothing to
    // return if none was kept.
    platform.RecordScreensAtKeyReads(true);
    platform.Keys("Q");
    ASSERT_EQ(Run(), 0);

    // One entry for each screen row, blank ones included, because the loop below indexes the list
    // by row without a bounds check. Adding a menu line also shifts the row numbers in the colour
    // checks.
    const std::vector<std::string> expected = {
        "MOLVEX v2.0",
        "MOLVEX AutoStereogram",
        std::string(76, '-'),
        "**(H)ide Input with Current Pattern/Display on Screen/Create Hidden Output**",
        "",
        "FILE OPTIONS                             HIDDEN EFFECT OPTIONS",
        "(C)hange File Settings                   (Z)-Scale Multiplier",
        "(D)isplay File on Screen                 (R)epeat Scale",
        "(I)nfo about File                        (S)ymmetry",
        "(G)enerate Standard Files                (T)ype Hide",
        "                          (Q)uit Program",
        "",
        "   *When an Image has finished being generated (at the beep)*",
        "    (0..8) For Randomized Palette-# indicates degree of randomness",
        "    (M) For Color Map Palette     (O) For Original File Palette",
        "    (P) Palette Map Display--(U)p (D)own (Q)uit",
        "",
        "CURRENT SETTINGS",
        Settings2("Input: TORUS.BMP", "Z-Scale Multiplier: 1.000"),
        Settings2("Pattern: PT1.BMP", "Repeat Scale: 128"),
        Settings2("Output: HIDDEN.BMP", "Symmetry: SYMM"),
        Settings2("Color Map: MOL1.MAP", "Type Hide: NORMAL"),
        "Free Disk Space: 999999 KBytes -- Sufficient for creating up to 1024x768 images",
        "See the file MOLVEX.DOC for more information",
        "",
    };
    const ConsoleBuffer& screen = MenuScreen();
    for (int row = 1; row <= kConsoleRows; ++row) {
        EXPECT_EQ(screen.RowText(row), Padded(expected[row - 1])) << "row " << row;
    }
    ExpectRowColours(screen, 1, {{"MOLVEX v2.0", 9}});
    ExpectRowColours(screen, 2, {{"MOLVEX AutoStereogram", 9}});
    ExpectRowColours(screen, 4, {{"H", 11}});
    // An empty span list demands white for each non-blank cell; the blank rows 5, 12 and 17 pass
    // without a comparison.
    for (int row = 5; row <= 18; ++row) ExpectRowColours(screen, row, {});
    ExpectRowColours(screen, 19, {{"TORUS.BMP", 14}, {"1.000", 14}});
    ExpectRowColours(screen, 20, {{"PT1.BMP", 14}, {"128", 14}});
    ExpectRowColours(screen, 21, {{"HIDDEN.BMP", 14}, {"SYMM", 14}});
    ExpectRowColours(screen, 22, {{"MOL1.MAP", 14}, {"NORMAL", 14}});
    ExpectRowColours(screen, 23, {{"999999", 14}});
    ExpectRowColours(screen, 24, {});
}

TEST_F(MainMenuTest, EachQuitKeyEndsWithTheExitLineAndCodeZero) {
    for (int key : {int{'Q'}, int{'q'}, 27, 3}) {
        // The platform built last is the one the program runs on, so each pass has fresh keys and
        // a fresh screen while the fixture's own platform stays idle.
        HeadlessPlatform run;
        PrepareSampleFolder();
        run.Key(key);
        EXPECT_EQ(Run(), 0) << key;
        // The exit line goes below the menu; writing its line end scrolls the screen.
        EXPECT_EQ(Console().RowText(23), Padded("See the file MOLVEX.DOC for more information"));
        // The exit line was written on row 25 and moved up by the scroll, just as the menu's row
        // 24 is now row 23. The cursor is left on the emptied last row.
        EXPECT_EQ(Console().RowText(24), Padded("Back in the System..."));
        EXPECT_EQ(Console().CursorRow(), 25);
    }
}

TEST_F(MainMenuTest, WithoutTheDriverFileOnlyTheMessageIsWritten) {
    folder.Write("TORUS.BMP", test::SimpleBitmap(8, 8));
    platform.Keys("Q");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(platform.Transcript(), "MOLVEX requires the file SVGA256.BGI to operate\n");
    EXPECT_EQ(Console().RowText(1), Padded("MOLVEX requires the file SVGA256.BGI to operate"));
    // The queued Q is still unread, which shows that the program ended before its menu and did not
    // merely quit from it.
    EXPECT_EQ(platform.KeysLeft(), 1);
}

// Input, pattern and colour map are marked as missing, but the output keeps its name because it is
// a file still to be made. With no pattern to take a width from, the Repeat Scale is 0.
TEST_F(MainMenuTest, AFolderWithOnlyTheDriverMarksEveryMissingFile) {
    test::WriteDriverFile(folder);
    platform.SetFreeBytes(799LL * 1024);
    platform.RecordScreensAtKeyReads(true);
    platform.Keys("Q");
    ASSERT_EQ(Run(), 0);
    const ConsoleBuffer& screen = MenuScreen();
    EXPECT_EQ(screen.RowText(19), Padded(Settings2("Input: NUL-->Need to Generate/Change",
                                                   "Z-Scale Multiplier: 1.000")));
    EXPECT_EQ(screen.RowText(20),
              Padded(Settings2("Pattern: NUL-->Need to Generate/Change", "Repeat Scale: 0")));
    EXPECT_EQ(screen.RowText(21), Padded(Settings2("Output: HIDDEN.BMP", "Symmetry: SYMM")));
    EXPECT_EQ(screen.RowText(22),
              Padded(Settings2("Color Map: NUL-->Need to Generate/Change", "Type Hide: NORMAL")));
    EXPECT_EQ(screen.RowText(23), Padded("Free Disk Space: 799 KBytes -- You may need more space"));
    ExpectRowColours(screen, 19, {{"NUL-->Need to Generate/Change", 14}, {"1.000", 14}});
    // When space is short the verdict is coloured along with the number; when it is sufficient
    // only the number is.
    ExpectRowColours(screen, 23, {{"799", 14}, {"-- You may need more space", 14}});
}

// Bytes are cut down to whole KBytes before the comparison: 800 * 1024 - 1 bytes count as 799 and
// fail. A negative amount shows as 0, and 2^50 bytes, far beyond six digits, as 999999.
TEST_F(MainMenuTest, FreeSpaceVerdictTurnsAtEightHundredKBytes) {
    struct Case {
        long long bytes;
        std::string row;
    };
    const Case cases[] = {
        {800LL * 1024,
         "Free Disk Space: 800 KBytes -- Sufficient for creating up to 1024x768 images"},
        {800LL * 1024 - 1, "Free Disk Space: 799 KBytes -- You may need more space"},
        {-1, "Free Disk Space: 0 KBytes -- You may need more space"},
        {1LL << 50,
         "Free Disk Space: 999999 KBytes -- Sufficient for creating up to 1024x768 images"},
    };
    for (const auto& c : cases) {
        HeadlessPlatform run;
        test::WriteDriverFile(folder);
        run.SetFreeBytes(c.bytes);
        run.RecordScreensAtKeyReads(true);
        run.Keys("Q");
        ASSERT_EQ(Run(), 0);
        // Read from this pass's platform; MenuScreen would look at the fixture's, which recorded
        // nothing.
        EXPECT_EQ(run.ScreensAtKeyReads().back().RowText(23), Padded(c.row)) << c.bytes;
    }
}

TEST_F(MainMenuTest, OtherKeysRedrawTheMenuAndAnExtendedKeyIsOneKey) {
    PrepareSampleFolder();
    platform.RecordScreensAtKeyReads(true);
    // Up arrow is 0 then 72 ('H'): its scan code must not start a hide.
    platform.Keys("x!").Key(0).Key(72).Keys("Q");
    ASSERT_EQ(Run(), 0);
    // The five reads are x, !, 0, 72 and Q, at indices 0 to 4. Index 3 is the screen when 72 was
    // read and index 4 the one when Q was read, so both must still show the menu.
    ASSERT_EQ(platform.ScreensAtKeyReads().size(), 5u);
    EXPECT_EQ(platform.ScreensAtKeyReads()[3].RowText(1), Padded("MOLVEX v2.0"));
    EXPECT_EQ(platform.ScreensAtKeyReads()[4].RowText(1), Padded("MOLVEX v2.0"));
}

// Twenty bytes cannot hold a bitmap's 14-byte file header and the information header after it. The
// run's exit code is the same number as in the error report, and the text after "at " is left
// open.
TEST_F(MainMenuTest, ADefaultPatternShorterThanItsHeadersEndsWithTheErrorReport) {
    test::WriteDriverFile(folder);
    folder.Write("PT1.BMP", std::string(20, 'B'));
    platform.Keys("Q");
    EXPECT_EQ(Run(), 100);
    EXPECT_NE(platform.Transcript().find("Runtime error 100 at "), std::string::npos);
}

// The default input name is in capitals, so the file is found without regard to case, and the
// setting then takes the spelling of the folder entry.
TEST_F(MainMenuTest, AFileFoundInOtherCaseIsShownAsStoredOnDisk) {
    test::WriteDriverFile(folder);
    folder.Write("torus.bmp", test::SimpleBitmap(8, 8));
    platform.Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.inputName, "torus.bmp");
}

TEST(Real48Test, TypedValuesAreRoundedToFortySignificantBits) {
    // 0.7 is stored just below 0.7 (the 40-bit significand rounds down).
    EXPECT_LT(ToReal48(0.7), 0.7);
    // Powers of two need a single significant bit, so they must come through unchanged.
    EXPECT_EQ(ToReal48(1.0), 1.0);
    EXPECT_EQ(ToReal48(2.0), 2.0);
    EXPECT_EQ(ToReal48(0.5), 0.5);
    // A tie on the 40th bit goes away from zero.
    const double tie = 1.0 + std::ldexp(1.0, -40);
    // With 40 significant bits the neighbours of 1 lie 2^-39 apart, so 1 + 2^-40 is exactly
    // halfway and goes up to 1 + 2^-39. The negative value mirrors it.
    EXPECT_EQ(ToReal48(tie), 1.0 + std::ldexp(1.0, -39));
    EXPECT_EQ(ToReal48(-tie), -(1.0 + std::ldexp(1.0, -39)));
    // Below the smallest magnitude the value becomes 0; above the largest it saturates.
    EXPECT_EQ(ToReal48(std::ldexp(1.0, -130)), 0.0);
    // The limit for becoming 0 lies between 2^-130, which is lost, and 2^-128, which must survive.
    EXPECT_GT(ToReal48(std::ldexp(1.0, -128)), 0.0);
    // The two bounds enclose the largest value, about 1.7e38, without fixing its last bits.
    EXPECT_LT(ToReal48(1e300), 1e39);
    EXPECT_GT(ToReal48(1e300), 1e37);
}

}  // namespace
}  // namespace molvex
