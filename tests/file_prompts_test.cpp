// The C command: choosing which name to change, the listings and the four name
// prompts, driven through the menu keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

using test::TrimRight;

// The left half of a settings row of the main menu (the right half starts at 42).
std::string LeftSetting(const ConsoleBuffer& screen, int row) {
    // Text positions count from 0 and screen columns from 1, so this takes columns 1 to 41 and
    // RightSetting() starts at column 42.
    return TrimRight(screen.RowText(row).substr(0, 41));
}

std::string RightSetting(const ConsoleBuffer& screen, int row) {
    return TrimRight(screen.RowText(row).substr(41));
}

// Every test starts with one file for each setting that names an existing file: input, pattern and
// colour map. The pattern's width of 128 also matters, since it becomes the repeat limit and scale
// that later tests compare with.
class FilePromptTest : public test::ProgramTest {
  protected:
    FilePromptTest() {
        folder.Write("TORUS.BMP", test::SimpleBitmap(64, 48));
        folder.Write("PT1.BMP", test::SimpleBitmap(128, 16));
        folder.Write("MOL1.MAP", "1 2 3\r\n");
    }
};

// The letter is accepted in lower case, and the keys before it, Escape included, must leave the
// chooser waiting. An unchanged input name shows that the 73 was not taken for an "I".
TEST_F(FilePromptTest, ChooserIgnoresOtherKeysAndTheScanCodeOfAnExtendedKey) {
    // 73, the scan code of PgUp, is an "I" when taken as a character.
    platform.Keys("C").Keys("x7").Key(0).Key(73).Key(27).Keys("o").Line("chosen.bmp").Keys("Q");
    ASSERT_EQ(Run(), 0);

    ExpectRows(ScreenAt(1), {"Change File Setting:", "", "Select a file:", "--------------",
                             "(I)nput", "(P)attern", "(O)utput", "(C)olor Map", ""});
    EXPECT_EQ(settings.outputName, "chosen.bmp");
    EXPECT_EQ(settings.inputName, "TORUS.BMP");
}

// Names come sorted, each in a field of 20 columns: right-aligned to column 14 and followed by six
// spaces. Four fields make 80 columns, so the fifth name starts the next row. A folder whose name
// matches is listed too.
TEST_F(FilePromptTest, InputListingWrapsAfterFourEntriesAndShowsTheHints) {
    folder.Write("A.BMP", test::SimpleBitmap(4, 4));
    folder.Write("ZEBRA.BMP", test::SimpleBitmap(4, 4));
    std::filesystem::create_directory(folder.Path() / "PTDIR.BMP");
    platform.Keys("CI").Line("torus.bmp").Keys("Q");
    ASSERT_EQ(Run(), 0);

    // Read 2 is the first key of the typed line: the whole prompt is on the screen.
    const ConsoleBuffer& prompt = ScreenAt(2);
    ExpectRows(prompt, {
                           "File(s) Available:",
                           "         A.BMP             PT1.BMP           PTDIR.BMP      "
                           "     TORUS.BMP",
                           "     ZEBRA.BMP",
                           "Be sure to type the entire filename (e.g. MOLVEX.BMP)",
                           "Standard files can be made with the (G)enerate feature in Main Menu",
                           "",
                           "Current Input: TORUS.BMP",
                           "Input BMP Filename (Default is MOLVEX.BMP):",
                           "",
                       });
    // The field after the fourth entry ends exactly at column 80.
    EXPECT_EQ(prompt.RowText(2).substr(60), "     TORUS.BMP      ");
    // The prompt is 43 characters long and a space follows it, so typing starts at column 45.
    EXPECT_EQ(prompt.CursorColumn(), 45);
    EXPECT_EQ(prompt.CursorRow(), 8);
    EXPECT_EQ(LeftSetting(MenuScreen(), 19), "Input: TORUS.BMP");
}

// The fourth field already moves the cursor to row 3, and the line end after the listing then
// leaves that row empty. With ZEBRA.BMP as a fifth entry, as in the test above, no blank row
// appears.
TEST_F(FilePromptTest, FourEntriesFillTheRowAndLeaveAnEmptyLineBeforeTheHints) {
    folder.Write("A.BMP", test::SimpleBitmap(4, 4));
    folder.Write("B.BMP", test::SimpleBitmap(4, 4));
    // The fixture's own TORUS.BMP would be a fifth match; without it A, B, C and PT1 fill the row
    // exactly.
    std::filesystem::remove(folder.Path() / "TORUS.BMP");
    folder.Write("C.BMP", test::SimpleBitmap(4, 4));
    platform.Keys("CI").Line("").Keys("Q");
    ASSERT_EQ(Run(), 0);

    ExpectRows(ScreenAt(2), {"File(s) Available:",
                             "         A.BMP               B.BMP               C.BMP      "
                             "       PT1.BMP",
                             "", "Be sure to type the entire filename (e.g. MOLVEX.BMP)"});
}

// One typed answer and the setting it must lead to. The field what becomes the test's name, so it
// has to be unique and made of letters and digits. The extraFiles are added to those of the
// fixture.
struct NameCase {
    const char* what;
    char kind;  // the chooser's key
    const char* typed;
    std::vector<const char*> extraFiles;
    const char* expected;
};
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.kind << ": \"" << c.typed << "\" -> " << c.expected;
}

class NamePromptTest : public FilePromptTest, public ::testing::WithParamInterface<NameCase> {};

// The default branch stands for 'C'. The returned reference is to the global settings, so it must
// be read after the run.
const std::string& NameOf(char kind) {
    switch (kind) {
        case 'I':
            return settings.inputName;
        case 'P':
            return settings.patternName;
        case 'O':
            return settings.outputName;
        default:
            return settings.colorMapName;
    }
}

TEST_P(NamePromptTest, TypedNameBecomesTheSetting) {
    const NameCase& c = GetParam();
    // Made for every case, although only InputInAFolder types a path into it.
    std::filesystem::create_directory(folder.Path() / "sub");
    folder.Write("sub/DEEP.BMP", test::SimpleBitmap(4, 4));
    for (const char* name : c.extraFiles) folder.Write(name, test::SimpleBitmap(8, 4));
    platform.Keys("C").Key(c.kind).Line(c.typed).Keys("Q");
    ASSERT_EQ(Run(), 0);

    EXPECT_EQ(NameOf(c.kind), c.expected);
    // Rows of the main menu: 19 input, 20 pattern, 21 output, 22 colour map.
    const int row = c.kind == 'I' ? 19 : c.kind == 'P' ? 20 : c.kind == 'O' ? 21 : 22;
    const std::string label = c.kind == 'I'   ? "Input: "
                              : c.kind == 'P' ? "Pattern: "
                              : c.kind == 'O' ? "Output: "
                                              : "Color Map: ";
    // The output's name is never marked: it names a file yet to be made.
    const bool marked = c.kind != 'O' && std::string(c.expected) == "NUL";
    // The longest text, "Color Map: NUL" with the mark, has 40 characters and so still fits the 41
    // columns of the left half.
    EXPECT_EQ(LeftSetting(MenuScreen(), row),
              label + c.expected + (marked ? "-->Need to Generate/Change" : ""));
}

// Input, pattern and map names are looked up: case is ignored, the first match of a wildcard wins,
// the name comes back as stored and without its folder, and no match gives NUL. Output names stay
// as typed, wildcards included. Answers are cut to 12 characters, so "abcdefgh.bmpxyz" still finds
// ABCDEFGH.BMP. An empty answer means the default name, which is then looked up as well, except
// for the output.
INSTANTIATE_TEST_SUITE_P(
    Prompts, NamePromptTest,
    ::testing::Values(
        NameCase{"InputOtherCase", 'I', "torus.bmp", {}, "TORUS.BMP"},
        NameCase{"InputWildcard", 'I', "*.BMP", {"B.BMP", "ZZ.BMP"}, "B.BMP"},
        NameCase{"InputQuestionMarks", 'I', "t?r?s.*", {}, "TORUS.BMP"},
        NameCase{"InputMissing", 'I', "missing.bmp", {}, "NUL"},
        NameCase{"InputEmptyDefaultMissing", 'I', "", {}, "NUL"},
        NameCase{"InputEmptyDefaultPresent", 'I', "", {"MOLVEX.BMP"}, "MOLVEX.BMP"},
        NameCase{
            "InputFifteenCharacters", 'I', "abcdefgh.bmpxyz", {"ABCDEFGH.BMP"}, "ABCDEFGH.BMP"},
        NameCase{"InputInAFolder", 'I', "sub\\deep.bmp", {}, "DEEP.BMP"},
        NameCase{"InputNulDevice", 'I', "NUL", {}, "NUL"},
        NameCase{"PatternOtherCase", 'P', "pt1.bmp", {}, "PT1.BMP"},
        NameCase{"PatternMissing", 'P', "pt9.bmp", {}, "NUL"},
        NameCase{"PatternEmptyDefaultMissing", 'P', "", {}, "NUL"},
        NameCase{"PatternEmptyDefaultPresent", 'P', "", {"RURADIZU.BMP"}, "RURADIZU.BMP"},
        NameCase{"OutputStaysAsTyped", 'O', "lower.bmp", {}, "lower.bmp"},
        NameCase{"OutputNul", 'O', "NUL", {}, "NUL"},
        NameCase{"OutputWildcardStays", 'O', "*.BMP", {}, "*.BMP"},
        NameCase{"OutputEmptyDefault", 'O', "", {}, "HIDDEN.BMP"},
        NameCase{"OutputFifteenCharacters", 'O', "abcdefghijklmno", {}, "abcdefghijkl"},
        NameCase{"ColorMapOtherCase", 'C', "mol1.map", {}, "MOL1.MAP"},
        NameCase{"ColorMapMissing", 'C', "mol2.map", {}, "NUL"},
        NameCase{"ColorMapEmptyDefaultPresent", 'C', "", {"MOLVEX.MAP"}, "MOLVEX.MAP"}),
    [](const auto& info) { return std::string(info.param.what); });

// No listing here: the note about NUL takes the first row, since the name need not belong to an
// existing file.
TEST_F(FilePromptTest, OutputPromptScreen) {
    platform.Keys("CO").Line("").Keys("Q");
    ASSERT_EQ(Run(), 0);
    ExpectRows(ScreenAt(2),
               {"Filename NUL cancels Output File Creation -- Screen still Visible",
                "Current Output: HIDDEN.BMP", "Output Filename (Default is HIDDEN.BMP):", ""});
}

// TORUS.BMP is in the folder but does not begin with PT, so it is left out. Choosing a pattern
// also copies its width, here 100, to both the repeat limit and the scale.
TEST_F(FilePromptTest, PatternListingShowsOnlyPatternFilesAndItsPrompt) {
    folder.Write("PT2.BMP", test::SimpleBitmap(100, 10));
    platform.Keys("CP").Line("pt2.bmp").Keys("Q");
    ASSERT_EQ(Run(), 0);

    ExpectRows(ScreenAt(2),
               {"File(s) Available:", "       PT1.BMP             PT2.BMP",
                "Be sure to type the entire filename (e.g. MOLVEX.BMP)",
                "Standard files can be made with the (G)enerate feature in Main Menu", "",
                "Current Pattern: PT1.BMP", "Input Pattern Filename (Default is RURADIZU.BMP):"});
    EXPECT_EQ(settings.patternName, "PT2.BMP");
    EXPECT_EQ(settings.maxRepeat, 100);
    EXPECT_EQ(settings.repeatScale, 100);
    EXPECT_EQ(RightSetting(MenuScreen(), 20), "Repeat Scale: 100");
}

// A pattern that is not found changes only the name. The limit stays at 128, the width of PT1.BMP,
// and the scale at the 50 typed before.
TEST_F(FilePromptTest, MissingPatternKeepsTheRepeatSettings) {
    platform.Keys("R").Line("50").Keys("CP").Line("").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.patternName, "NUL");
    EXPECT_EQ(settings.maxRepeat, 128);
    EXPECT_EQ(settings.repeatScale, 50);
}

// The width is taken over again even when the name does not change, so the 50 typed before gives
// way to 128.
TEST_F(FilePromptTest, ChoosingTheSamePatternAgainResetsTheRepeatScale) {
    platform.Keys("R").Line("50").Keys("CP").Line("pt1.bmp").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.repeatScale, 128);
    EXPECT_EQ(RightSetting(MenuScreen(), 20), "Repeat Scale: 128");
}

class PatternWidthTest : public FilePromptTest,
                         public ::testing::WithParamInterface<std::pair<int32_t, int>> {};

TEST_P(PatternWidthTest, WidthBeyondSixteenBitsIsClampedIntoRange) {
    const auto [width, expected] = GetParam();
    std::vector<uint8_t> pattern = test::SimpleBitmap(4, 4);
    // Overwrites the four width bytes, which start at 18: 14 bytes of file header plus the 4-byte
    // size field, lowest byte first. 70000 becomes 0x70, 0x11, 0x01, 0x00. The pixels stay those
    // of a 4 by 4 picture.
    for (int i = 0; i < 4; ++i) pattern[18 + i] = static_cast<uint8_t>(width >> (8 * i));
    folder.Write("PTWIDE.BMP", pattern);
    platform.Keys("CP").Line("ptwide.bmp").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.maxRepeat, expected);
    EXPECT_EQ(settings.repeatScale, expected);
}

// Merely dropping the upper bytes would turn 70000 into 4464, so the expected 32767 and -32768
// tell clamping from cutting. The third pair checks that the upper limit itself passes unchanged.
INSTANTIATE_TEST_SUITE_P(Prompts, PatternWidthTest,
                         ::testing::Values(std::pair{70000, 32767}, std::pair{-70000, -32768},
                                           std::pair{32767, 32767}));

TEST_F(FilePromptTest, PatternShorterThanItsHeadersEndsWithTheRuntimeErrorReport) {
    // Thirty bytes end inside the 54 bytes of headers, so the width cannot be taken over and the
    // run ends with 100.
    folder.Write("PTSHORT.BMP", std::string(30, 'B'));
    platform.Keys("CP").Line("ptshort.bmp").Keys("Q");
    EXPECT_EQ(Run(), 100);
    bool reported = false;
    // The report's row depends on what was printed before it, so every row is searched. The text
    // must start in the first column.
    for (int row = 1; row <= kConsoleRows; ++row) {
        if (Console().RowText(row).starts_with("Runtime error 100 at ")) reported = true;
    }
    EXPECT_TRUE(reported);
}

TEST_F(FilePromptTest, EmptyListingStillShowsHeadingAndHints) {
    // Removed before Run(), so the program starts without a map and shows NUL as the current one.
    // The bitmaps still in the folder must not appear in this listing, which leaves one blank row
    // under the heading.
    std::filesystem::remove(folder.Path() / "MOL1.MAP");
    platform.Keys("CC").Line("").Keys("Q");
    ASSERT_EQ(Run(), 0);
    ExpectRows(ScreenAt(2),
               {"File(s) Available:", "", "Be sure to type the entire filename (e.g. MOLVEX.BMP)",
                "Standard files can be made with the (G)enerate feature in Main Menu", "",
                "Current Color Map: NUL", "Color Map Filename (Default is MOLVEX.MAP):", ""});
    EXPECT_EQ(settings.colorMapName, "NUL");
}

}  // namespace
}  // namespace molvex
