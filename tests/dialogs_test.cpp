// The Z, R, S and T dialogs: their screens, the answers they take and the value
// the main menu shows afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

using test::TrimRight;

// The right half of a settings row of the main menu, from column 42.
std::string RightSetting(const ConsoleBuffer& screen, int row) {
    // Columns count from 1 and substr from 0, hence 41. A row text shorter than that would make
    // substr throw.
    return TrimRight(screen.RowText(row).substr(41));
}

class DialogTest : public test::ProgramTest {
  protected:
    // Call this before Run(): the width has to be there at start-up, where it becomes both the
    // first repeat scale and its upper limit.
    void UsePatternOfWidth(int width) { folder.Write("PT1.BMP", test::SimpleBitmap(width, 4)); }
};

TEST_F(DialogTest, ZScaleScreen) {
    platform.Keys("Z").Line("1.5").Keys("Q");
    ASSERT_EQ(Run(), 0);
    // Screens are numbered by key read: 0 is the menu waiting for its first key, and 1 is what
    // stands once Z has been taken, before any of the answer is typed.
    const ConsoleBuffer& screen = ScreenAt(1);
    ExpectRows(screen,
               {"The Z-Scale Multiplier controls the apparent depth or 3D-ness of the picture",
                "It is used to enhance the quality of the hidden image",
                "Too much depth distorts the screen, too little makes images hard to see", "",
                "A setting of 2 gives maximum allowable depth",
                "  1 is the original depth of the file", "  0 makes everything flat", "",
                "Current Z-Scale Setting: 1.000", "", "Set Z-Scale (0..2):", ""});
    // The prompt is 19 characters long and a blank follows it, so typing starts in column 21.
    EXPECT_EQ(screen.CursorColumn(), 21);
    EXPECT_EQ(screen.CursorRow(), 11);
}

struct ZCase {
    const char* typed;
    const char* shown;
};
// GoogleTest finds this overload by the argument's namespace and uses it to describe the case in a
// failure, in place of the struct's raw bytes.
void PrintTo(const ZCase& c, std::ostream* out) {
    *out << '"' << c.typed << "\" -> " << c.shown;
}

// The parameter comes in through WithParamInterface because DialogTest already brings the test
// base class; TestWithParam would add a second one.
class ZScaleAnswerTest : public DialogTest, public ::testing::WithParamInterface<ZCase> {};

// The answer is typed twice, so that the second Z dialog shows the first as the
// current setting.
TEST_P(ZScaleAnswerTest, AnswerIsClampedAndShownOnTheMenuAndInTheDialog) {
    const std::string typed = GetParam().typed;
    platform.Keys("Z").Line(typed).Keys("Z").Line(typed).Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(RightSetting(MenuScreen(), 19),
              std::string("Z-Scale Multiplier: ") + GetParam().shown);
    // Key reads: Z, the answer and Enter, Z; the next waits in the second dialog.
    EXPECT_EQ(TrimRight(ScreenAt(typed.size() + 3).RowText(9)),
              std::string("Current Z-Scale Setting: ") + GetParam().shown);
}

// Covers both limits, blanks before the number, text after a blank, exponents, and sizes past
// float and double. For example, 0.25E+1 is 2.5 and is cut to 2.000, while 1e400 still lands on
// the upper limit. Small negatives must come out as 0.000 with no minus sign.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, ZScaleAnswerTest,
    ::testing::Values(ZCase{"1.5", "1.500"}, ZCase{"-1", "0.000"}, ZCase{"3", "2.000"},
                      ZCase{"2", "2.000"}, ZCase{"1e0", "1.000"}, ZCase{"0.25E+1", "2.000"},
                      ZCase{"  0.75   rest of line", "0.750"}, ZCase{"1e39", "2.000"},
                      ZCase{"1e400", "2.000"}, ZCase{"-1e400", "0.000"}, ZCase{"-1e-60", "0.000"},
                      ZCase{"1e-60", "0.000"}, ZCase{"-0.0001", "0.000"},
                      // Halves of the last decimal shown round away
                      // from zero, exact in binary or not.
                      ZCase{"0.0625", "0.063"}, ZCase{"0.3125", "0.313"}, ZCase{"1.0625", "1.063"},
                      ZCase{"0.0005", "0.001"}, ZCase{"1.9995", "2.000"}, ZCase{"0.0015", "0.002"},
                      // Off the half, the nearer value.
                      ZCase{"0.06249", "0.062"}, ZCase{"0.06251", "0.063"},
                      ZCase{"1.23456789", "1.235"}));

TEST_F(DialogTest, ZScaleIsHeldInTheSixByteRealFormat) {
    platform.Keys("Z").Line("0.1").Keys("Q");
    ASSERT_EQ(Run(), 0);
    // 0.1 = 0.8 * 2^-3, rounded to 40 significant bits.
    const double expected = std::ldexp(std::round(std::ldexp(0.8, 40)), -43);
    EXPECT_EQ(settings.zScale, expected);
    // Shows that the value was not simply kept as a double, whose 0.1 has more bits.
    EXPECT_NE(settings.zScale, 0.1);
}

TEST_F(DialogTest, EmptyLinesAtANumericPromptAreSkipped) {
    UsePatternOfWidth(100);
    // Z gets an empty line and one of spaces before its number, R an empty line. A prompt that
    // took a blank line as its answer would not end at 1.250 and 64.
    platform.Keys("Z").Line("").Line("   ").Line("1.25").Keys("R").Line("").Line("64").Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(RightSetting(MenuScreen(), 19), "Z-Scale Multiplier: 1.250");
    EXPECT_EQ(RightSetting(MenuScreen(), 20), "Repeat Scale: 64");
}

TEST_F(DialogTest, RepeatScaleScreen) {
    // The width 100 shows twice below: as the current setting and as the top of the range.
    UsePatternOfWidth(100);
    platform.Keys("R").Line("50").Keys("Q");
    ASSERT_EQ(Run(), 0);
    ExpectRows(ScreenAt(1),
               {"The Repeat Scale Factor controls the apparent distance of the picture",
                "A large setting gives maximum distance, small brings it closer", "",
                "Current Repeat Scale Setting: 100", "", "Set Repeat Scale (30..100):", ""});
}

struct RepeatCase {
    int patternWidth;  // 0: no pattern at start-up
    const char* typed;
    int expected;
};
void PrintTo(const RepeatCase& c, std::ostream* out) {
    *out << "width " << c.patternWidth << ", \"" << c.typed << "\" -> " << c.expected;
}

class RepeatScaleAnswerTest : public DialogTest,
                              public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatScaleAnswerTest, AnswerIsClampedAndShownOnTheMenu) {
    const RepeatCase& c = GetParam();
    // For width 0 no PT1.BMP is written, so the program starts without a pattern.
    if (c.patternWidth != 0) UsePatternOfWidth(c.patternWidth);
    platform.Keys("R").Line(c.typed).Keys("Q");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.repeatScale, c.expected);
    EXPECT_EQ(RightSetting(MenuScreen(), 20), "Repeat Scale: " + std::to_string(c.expected));
}

// Answers are held between 30 and the pattern's width, and the width wins when it is below 30:
// width 20 turns 25 into 20, and no pattern turns 50 into 0. $40 is hexadecimal, 4 * 16 = 64. With
// width 40000 the top is 32767, the largest signed 16-bit value; 70000 wrapped to 16 bits would
// give 4464 instead.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RepeatScaleAnswerTest,
    ::testing::Values(RepeatCase{100, "10", 30}, RepeatCase{100, "50", 50},
                      RepeatCase{100, "500", 100}, RepeatCase{100, "30", 30},
                      RepeatCase{100, "-5", 30}, RepeatCase{100, "$40", 64},
                      RepeatCase{100, "+77", 77}, RepeatCase{100, "99999999999", 100},
                      RepeatCase{100, "-99999999999", 30}, RepeatCase{100, "70000", 100},
                      RepeatCase{40000, "70000", 32767}, RepeatCase{0, "50", 0},
                      RepeatCase{0, "10", 0}, RepeatCase{20, "25", 20}));

class NotANumberTest : public DialogTest,
                       public ::testing::WithParamInterface<std::pair<char, const char*>> {};

TEST_P(NotANumberTest, EndsTheProgramWithRuntimeError106) {
    UsePatternOfWidth(100);
    // The pair holds the dialog's key and the line typed there. Should the answer be accepted
    // after all, Q ends the program normally and the exit code shows the difference.
    platform.Key(GetParam().first).Line(GetParam().second).Keys("Q");
    EXPECT_EQ(Run(), 106);
    EXPECT_TRUE(ConsoleShows("Runtime error 106 at "));
}

// Z refuses a comma right after the digit, though it takes text that follows a blank. R reads
// whole numbers, so 1.5 fails there, as does a $ with no digits.
INSTANTIATE_TEST_SUITE_P(Dialogs, NotANumberTest,
                         ::testing::Values(std::pair{'Z', "abc"}, std::pair{'Z', "1,5"},
                                           std::pair{'R', "1.5"}, std::pair{'R', "x"},
                                           std::pair{'R', "$"}));

TEST_F(DialogTest, SymmetryScreen) {
    // One key answers this dialog, without Enter. Screen 1 is taken before R is read, so it still
    // shows the starting value SYMM.
    platform.Keys("SR").Keys("Q");
    ASSERT_EQ(Run(), 0);
    ExpectRows(ScreenAt(1),
               {"Current Symmetry Setting: SYMM", "", "Possible Algorithms:", "(L)eft To Right",
                "(S)ymmetric", "(R)ight To Left", "", "Set New Algorithm (Default is LTR):", ""});
    EXPECT_EQ(ScreenAt(1).CursorColumn(), 37);
}

TEST_F(DialogTest, HideTypeScreen) {
    platform.Keys("TI").Keys("Q");
    ASSERT_EQ(Run(), 0);
    ExpectRows(ScreenAt(1), {"Current Type of Hide Setting: NORMAL", "", "(N)ormal", "(I)nverted",
                             "", "Set New Type of Hide (Default is Normal):", ""});
}

struct KeyCase {
    char dialog;
    // A list, because an extended key arrives as two reads: 0, then its scan code.
    std::vector<int> keys;
    const char* expected;
};
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.dialog << " then";
    // Printed as numbers, since keys such as 0, 13 and 27 have no visible character.
    for (int key : c.keys) *out << ' ' << key;
    *out << " -> " << c.expected;
}

class KeyDialogTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

// For S with the keys 0 and 82, SR first sets RTL, S opens the dialog again, and the pair must
// give the default LTR. Q then has to reach the menu for the run to end with 0.
TEST_P(KeyDialogTest, EveryKeySetsAValue) {
    const KeyCase& c = GetParam();
    // Start from the value no default gives, so that a key that left it alone shows.
    platform.Keys(c.dialog == 'S' ? "SR" : "TI").Key(c.dialog);
    for (int key : c.keys) platform.Key(key);
    platform.Keys("Q");
    ASSERT_EQ(Run(), 0);
    const int row = c.dialog == 'S' ? 21 : 22;
    const std::string label = c.dialog == 'S' ? "Symmetry: " : "Type Hide: ";
    EXPECT_EQ(RightSetting(MenuScreen(), row), label + c.expected);
}

// 82 and 73, the scan codes of Insert and PgUp, are also "R" and "I": an extended
// key must not be taken as its scan code, and the menu reads the next key as a
// fresh command.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeyDialogTest,
    ::testing::Values(KeyCase{'S', {'L'}, "LTR"}, KeyCase{'S', {'s'}, "SYMM"},
                      KeyCase{'S', {'r'}, "RTL"}, KeyCase{'S', {'l'}, "LTR"},
                      KeyCase{'S', {'x'}, "LTR"}, KeyCase{'S', {27}, "LTR"},
                      KeyCase{'S', {13}, "LTR"}, KeyCase{'S', {0, 82}, "LTR"},
                      KeyCase{'T', {'N'}, "NORMAL"}, KeyCase{'T', {'i'}, "INVERT"},
                      KeyCase{'T', {'n'}, "NORMAL"}, KeyCase{'T', {'x'}, "NORMAL"},
                      KeyCase{'T', {27}, "NORMAL"}, KeyCase{'T', {13}, "NORMAL"},
                      KeyCase{'T', {0, 73}, "NORMAL"}));

TEST_F(DialogTest, SymmetryStartsAsSymmAndTheDialogsChangeNothingElse) {
    UsePatternOfWidth(100);
    platform.Keys("Z").Line("0.5").Keys("R").Line("60").Keys("SL").Keys("TI").Keys("Q");
    ASSERT_EQ(Run(), 0);
    // Screen 0 is the menu before any key, so this is the start-up value. The 14 characters are
    // exactly the label and SYMM.
    EXPECT_EQ(ScreenAt(0).RowText(21).substr(41, 14), "Symmetry: SYMM");
    EXPECT_EQ(settings.zScale, 0.5);
    EXPECT_EQ(settings.repeatScale, 60);
    // Answering 60 lowers the repeat scale alone; its upper limit stays at the pattern's width.
    EXPECT_EQ(settings.maxRepeat, 100);
    EXPECT_EQ(settings.symmetry, "LTR");
    EXPECT_EQ(settings.hideType, "INVERT");
}

}  // namespace
}  // namespace molvex
