// The text console: its cells, colours and scrolling, the written numbers, line input
// and number reading from scripted keys, and the ways a key read ends the program.

#include "platform/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/headless.h"
#include "platform/program_end.h"
#include "tests/test_support.h"
#include "ui/program.h"

namespace molvex {
namespace {

using test::Padded;

using test::EndCode;

// Drives the text console with scripted keys and checks the cells, cursor and transcript it leaves
// behind. Keys are queued on the platform first; the free functions such as Write and ReadLine
// then act on one shared console, which the tests look at through a reference. Reads that end the
// program are wrapped in EndCode, which yields the exit code to compare. The parser tests need no
// console, and the last tests set up their services themselves because they run the whole program
// or do without a platform.
class ConsoleTest : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the platform already exists when the console is
    // reset. Each test then starts from a blank screen, whatever the one before it left.
    ConsoleTest() { ResetConsole(); }
    HeadlessPlatform platform;
    const ConsoleBuffer& screen = Console();
};

// ---- Cells ----

TEST_F(ConsoleTest, WritingWrapsAtColumn80) {
    Write(std::string(79, 'a'));
    EXPECT_EQ(screen.CursorColumn(), 80);
    // The cursor stands on column 80, so b fills the last cell of row 1 and c and d go to row 2,
    // leaving the cursor on column 3.
    Write("bcd");
    EXPECT_EQ(screen.RowText(1), std::string(79, 'a') + "b");
    EXPECT_EQ(screen.RowText(2), Padded("cd"));
    EXPECT_EQ(screen.CursorColumn(), 3);
    EXPECT_EQ(screen.CursorRow(), 2);

    // A full row leaves the cursor at the start of the next one, with no empty row.
    ClrScr();
    Write(std::string(80, 'x'));
    WriteLn("y");
    EXPECT_EQ(screen.RowText(2), Padded("y"));
    EXPECT_EQ(screen.CursorRow(), 3);
}

TEST_F(ConsoleTest, TheBottomRowScrollsTheScreenUp) {
    for (int row = 1; row <= kConsoleRows; ++row) {
        // Rows are placed by cursor moves because a line end on row 25 would scroll row 1 away
        // before the check begins.
        GotoXY(1, row);
        Write("row " + std::to_string(row));
    }
    // The colour changes only after the rows are written, so attribute 0x0C on row 25 can come
    // only from the scroll.
    TextColor(12);
    WriteLn();  // on row 25
    EXPECT_EQ(screen.RowText(1), Padded("row 2"));
    EXPECT_EQ(screen.RowText(24), Padded("row 25"));
    EXPECT_EQ(screen.RowText(25), Padded(""));
    EXPECT_EQ(screen.Cell(1, 25).attribute, 0x0C) << "the new row is blank in the current colours";
    EXPECT_EQ(screen.CursorRow(), 25);
    EXPECT_EQ(screen.CursorColumn(), 1);

    // The last cell of the screen scrolls at once, as the PC console does.
    GotoXY(80, 25);
    Write("z");
    EXPECT_EQ(screen.RowText(24).back(), 'z');
    EXPECT_EQ(screen.CursorRow(), 25);
    EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, TextColoursAndBlink) {
    struct Case {
        int colour;
        uint8_t attribute;
    };
    // The low four bits hold the colour modulo 16, and any colour from 16 up sets the blink bit
    // 0x80. Thus 25 gives 9 + 0x80 = 0x89, and 50 gives 2 + 0x80 = 0x82, the higher multiples of
    // 16 being dropped.
    for (const Case& c : {Case{14, 0x0E}, Case{9, 0x09}, Case{0, 0x00}, Case{16 + 9, 0x89},
                          Case{31, 0x8F}, Case{15, 0x0F}, Case{16 * 3 + 2, 0x82}}) {
        TextColor(c.colour);
        EXPECT_EQ(screen.Attribute(), c.attribute) << "colour " << c.colour;
        Write("#");
        EXPECT_EQ(screen.Cell(screen.CursorColumn() - 1, 1).attribute, c.attribute);
    }
    // Clearing fills with the current colours and homes the cursor.
    TextColor(30);
    ClrScr();
    EXPECT_EQ(screen.Cell(80, 25), (ConsoleCell{' ', 0x8E}));
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CursorRow(), 1);
    ResetConsole();
    EXPECT_EQ(Console().Attribute(), 0x07);
    EXPECT_EQ(Console().Cell(1, 1), (ConsoleCell{' ', 0x07}));
}

TEST_F(ConsoleTest, CursorMovesAndControlCharacters) {
    GotoXY(42, 19);
    Write("Z");
    EXPECT_EQ(screen.Cell(42, 19).character, 'Z');
    GotoXY(0, 5);  // off the screen: ignored
    GotoXY(81, 5);
    GotoXY(5, 26);
    // Writing Z in column 42 left the cursor on 43. The three moves, each one step past a limit,
    // are dropped whole: neither coordinate is clamped or taken alone.
    EXPECT_EQ(screen.CursorColumn(), 43);
    EXPECT_EQ(screen.CursorRow(), 19);

    ClrScr();
    Write("abc\rX");  // carriage return: column 1
    Write("\nY");     // line feed: the next row, same column
    EXPECT_EQ(screen.RowText(1), Padded("Xbc"));
    EXPECT_EQ(screen.RowText(2), Padded(" Y"));
    // The cursor is on column 3 after the Y, so two backspaces reach column 1 and the other two do
    // nothing. W replaces the blank there while Y survives, because a backspace moves without
    // erasing.
    Write("\b\b\b\bW");  // backspace stops at column 1
    EXPECT_EQ(screen.RowText(2), Padded("WY"));
}

TEST_F(ConsoleTest, CursorMovesReachAPlainTranscriptAsLineEndsAndBlanks) {
    Write("ab");
    GotoXY(6, 1);
    Write("c");
    GotoXY(3, 3);
    Write("d");
    GotoXY(1, 1);  // back up: a fresh line
    Write("e");
    GotoXY(2, 1);  // where the cursor is already: nothing
    Write("f");
    // Moving from column 3 to 6 adds three blanks; going from row 1 to row 3 adds two line ends,
    // then two blanks to reach column 3. The move back up cannot be undone in a plain stream, so
    // it becomes one line end before the e.
    EXPECT_EQ(platform.Transcript(), "ab   c\n\n  d\nef");
}

TEST_F(ConsoleTest, NumbersAreRightAlignedInTheirWidth) {
    struct Case {
        std::function<void()> write;
        std::string shown;
    };
    // The second argument is a least width, not a limit: 123456 in width 3 is shown whole, and
    // 1.25 with three decimals takes five characters in width 4. Negative zero loses its sign.
    const Case cases[] = {
        {[] { WriteInt(42); }, "42"},
        {[] { WriteInt(42, 5); }, "   42"},
        {[] { WriteInt(-7, 3); }, " -7"},
        {[] { WriteInt(123456, 3); }, "123456"},
        {[] { WriteReal(1.0, 4, 3); }, "1.000"},
        {[] { WriteReal(1.25, 4, 3); }, "1.250"},
        {[] { WriteReal(2, 8, 3); }, "   2.000"},
        {[] { WriteReal(-0.0, 4, 3); }, "0.000"},
        {[] { WriteReal(-1.5, 7, 1); }, "   -1.5"},
        // Halves round away from zero, carrying into new digits.
        {[] { WriteReal(2.5, 0, 0); }, "3"},
        {[] { WriteReal(-2.5, 0, 0); }, "-3"},
        {[] { WriteReal(0.4, 0, 0); }, "0"},
        {[] { WriteReal(9.9995, 0, 3); }, "10.000"},
        {[] { WriteReal(0.00049, 0, 3); }, "0.000"},
        {[] { WriteReal(0.0005, 0, 3); }, "0.001"},
        // Beyond 11 significant digits nothing is shown but zeros.
        {[] { WriteReal(1e20, 0, 2); }, "100000000000000000000.00"},
        {[] { WriteReal(0.123456789012345, 0, 14); }, "0.12345678901000"},
    };
    for (const Case& c : cases) {
        ClrScr();
        c.write();
        EXPECT_EQ(screen.RowText(1), Padded(c.shown));
    }
    // Clearing the screen does not empty the transcript, so text from an earlier case can still be
    // found after the loop.
    EXPECT_NE(platform.Transcript().find("   2.000"), std::string::npos)
        << "numbers reach the presenter as text";
}

// ---- Line input ----

TEST_F(ConsoleTest, LineInputEchoesAndEdits) {
    // Code 8 takes back the x, both from the line and from the screen, and 13 ends the input.
    platform.Keys("abx").Key(8).Keys("c").Key(13);
    Write("Name: ");
    EXPECT_EQ(ReadLine(), "abc");
    EXPECT_EQ(screen.RowText(1), Padded("Name: abc"));
    EXPECT_EQ(screen.CursorRow(), 2);
    EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, BackspaceOnAnEmptyLineLeavesThePromptAlone) {
    platform.Key(8).Key(8).Keys("A").Key(127).Key(13);
    Write("Name: ");
    // Code 127 is dropped like a control key; if it deleted, the A would be gone.
    EXPECT_EQ(ReadLine(), "A");
    EXPECT_EQ(screen.RowText(1), Padded("Name: A"));
}

TEST_F(ConsoleTest, LineInputDropsExtendedAndControlKeys) {
    // Up arrow is 0 then 72, the code of "H"; F1 is 0 then 59, the code of ";".
    platform.Keys("a").Key(0).Key(72).Key(3).Key(27).Key(0).Key(59).Keys("b").Key(10);
    EXPECT_EQ(ReadLine(), "ab");
    EXPECT_EQ(screen.RowText(1), Padded("ab"));
    // Nothing is left over, so code 10 was taken as the end of the line, just as 13 is. Codes 3
    // and 27 are dropped alone; only 0 takes the next key with it.
    EXPECT_EQ(platform.KeysLeft(), 0);
}

TEST_F(ConsoleTest, LineInputKeepsTheFirstMaxCharsOfTheLine) {
    platform.Line("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(ReadLine(15), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(screen.RowText(1), Padded("ABCDEFGHIJKLMNOPQRST")) << "the whole line is echoed";

    // Without an argument the limit is 255 characters, so 45 of these 300 are cut.
    platform.Line(std::string(300, 'x'));
    EXPECT_EQ(ReadLine().size(), 255u);
}

// ---- Numbers ----

TEST(ParseReal, AcceptsTheDosRealFormatOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* token;
        bool ok;
        double value;
    };
    // A point needs digits on both sides and an exponent needs at least one digit. A value too
    // large for a double is still accepted and becomes infinity with its sign.
    for (const Case& c :
         {Case{"1e0", true, 1}, Case{"-1", true, -1}, Case{"+2.5", true, 2.5},
          Case{"1.5E-2", true, 0.015}, Case{"007", true, 7}, Case{"1e+3", true, 1000},
          Case{"1e999", true, inf}, Case{"-1e999", true, -inf}, Case{"12,", false, 0},
          Case{"abc", false, 0}, Case{".5", false, 0}, Case{"1.", false, 0}, Case{"1e", false, 0},
          Case{"-", false, 0}, Case{"", false, 0}, Case{"$1F", false, 0}, Case{"1.2.3", false, 0},
          Case{"1e5x", false, 0}}) {
        // No case expects -123, so an accepted token whose value was never stored fails the
        // comparison below.
        double value = -123;
        EXPECT_EQ(ParseReal(c.token, value), c.ok) << c.token;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.token;
        }
    }
}

TEST(ParseInteger, AcceptsDecimalAndDollarHexSaturating) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    struct Case {
        const char* token;
        bool ok;
        long long value;
    };
    // The sign comes before the dollar, so -$10 is -16. Values out of range are accepted and
    // clamped to the nearer limit; sixteen F digits therefore give the maximum, not the -1 that
    // the same bits would mean as a signed number.
    for (const Case& c :
         {Case{"$1F", true, 31}, Case{"$ff", true, 255}, Case{"-$10", true, -16},
          Case{"+12", true, 12}, Case{"-1", true, -1}, Case{"9223372036854775807", true, kMax},
          Case{"9223372036854775808", true, kMax}, Case{"99999999999999999999", true, kMax},
          Case{"-9223372036854775808", true, kMin}, Case{"-99999999999999999999", true, kMin},
          Case{"$FFFFFFFFFFFFFFFF", true, kMax}, Case{"1e0", false, 0}, Case{"12,", false, 0},
          Case{"abc", false, 0}, Case{"1.5", false, 0}, Case{"$", false, 0}, Case{"$1G", false, 0},
          Case{"-", false, 0}, Case{"", false, 0}}) {
        long long value = -123;
        EXPECT_EQ(ParseInteger(c.token, value), c.ok) << c.token;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
}

TEST_F(ConsoleTest, NumberReadingSkipsEmptyLinesAndDropsTheRestOfTheLine) {
    platform.Line("").Line("   ").Line("  1.25 junk 7").Keys("Z");
    EXPECT_DOUBLE_EQ(ReadReal(), 1.25);
    // The two blank lines were echoed on rows 1 and 2 before being passed over, which puts the
    // number on row 3.
    EXPECT_EQ(screen.RowText(3), Padded("  1.25 junk 7"));
    EXPECT_EQ(ReadKey(), 'Z') << "the rest of the line is gone, the next key is fresh";

    platform.Line(" $1F  x");
    EXPECT_EQ(ReadInteger(), 31);
}

TEST_F(ConsoleTest, TextThatIsNoNumberEndsTheProgramWith106) {
    platform.Line("abc");
    Write("Set Z-Scale (0..2): ");
    // ParseReal reports a bad token to its caller, but ReadReal ends the program on one. Only
    // empty or blank lines are asked for again.
    EXPECT_EQ(EndCode([] { ReadReal(); }), 106);
    EXPECT_EQ(screen.RowText(1), Padded("Set Z-Scale (0..2): abc"));
    const std::string report = screen.RowText(2);
    // Searching backwards from position 0 tests for a prefix, so the text after "at" is left open.
    // The row is padded with blanks, hence the search for the last character that is not one.
    EXPECT_EQ(report.rfind("Runtime error 106 at ", 0), 0u) << report;
    EXPECT_EQ(report[report.find_last_not_of(' ')], '.') << report;

    // The reset brings the cursor back to row 1, so the second report lands on row 2 again.
    ResetConsole();
    platform.Line("1.5");  // no fraction in a whole number
    EXPECT_EQ(EndCode([] { ReadInteger(); }), 106);
    EXPECT_EQ(screen.RowText(2).rfind("Runtime error 106 at ", 0), 0u);
}

// ---- Keys and Control-Break ----

TEST_F(ConsoleTest, CommandKeysDropTheScanCode) {
    platform.Key(0).Key(59).Keys("q").Key(0).Key(72);
    // The 0 is returned and the 59 behind it swallowed; otherwise the next command would be read
    // as a semicolon.
    EXPECT_EQ(ReadCommandKey(), 0);
    EXPECT_EQ(ReadCommandKey(), 'q');
    EXPECT_EQ(ReadKey(), 0) << "a plain key read keeps the scan code for the next read";
    EXPECT_EQ(ReadKey(), 72);
}

TEST_F(ConsoleTest, KeyPressedSeesOnlyKeysTypedAhead) {
    // A key queued with Key can be read but does not count as pressed; one queued with TypedAhead
    // does, once the keys before it are read.
    platform.Key('a').TypedAhead('b');
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(ConsoleTest, AKeyReadWithNoKeyLeftIsControlBreak) {
    Write("Hello");
    // Running out of scripted keys ends the program instead of waiting. The break shows ^C and a
    // line end first, so both screen and transcript record it.
    EXPECT_EQ(EndCode([] { ReadKey(); }), 255);
    EXPECT_EQ(screen.RowText(1), Padded("Hello^C"));
    EXPECT_EQ(screen.CursorRow(), 2);
    EXPECT_EQ(platform.Transcript(), "Hello^C\n");
}

TEST_F(ConsoleTest, APendingBreakEndsTheNextWriteBeforeItIsShown) {
    Write("one");
    *Platform().breakPending = true;
    // The flag is looked at before any text goes out, so ^C follows "one" directly and no part of
    // "two" appears.
    EXPECT_EQ(EndCode([] { Write("two"); }), 255);
    EXPECT_EQ(screen.RowText(1), Padded("one^C"));
    *Platform().breakPending = false;
}

TEST(ConsoleProgram, ControlBreakAtANumberPromptEndsTheRunWith255) {
    test::TempFolder folder;
    test::WriteDriverFile(folder);
    HeadlessPlatform platform;
    platform.Keys("Z1");  // the z-scale prompt, then the input runs out mid-line
    ResetProgramState();
    // RunProgram turns the break into its return value, so EndCode is not needed here.
    EXPECT_EQ(RunProgram(), 255);
    const ConsoleBuffer& screen = Console();
    // The line end after ^C moved the cursor down, so the prompt is one row above it.
    EXPECT_EQ(screen.RowText(screen.CursorRow() - 1), Padded("Set Z-Scale (0..2): 1^C"));
}

// ---- Speaker and clock ----

TEST_F(ConsoleTest, SoundAndDelayReachThePlatform) {
    Sound(1000);
    Delay(100);
    NoSound();
    // NoSound is not counted as a tone, and the clock has advanced by exactly the delay asked for.
    EXPECT_EQ(platform.TonesStarted(), 1);
    EXPECT_EQ(platform.Milliseconds(), 100u);
}

TEST(ConsoleWithoutPlatform, WorksWithNoServicesAndEndsAKeyRead) {
    // Empty services replace whatever an earlier test installed, so the calls below must cope
    // without a speaker, clock, display or keyboard.
    InstallServices(Services{});
    ResetConsole();
    Sound(1000);
    Delay(10);
    NoSound();
    WriteLn("text");
    FlushConsole();
    EXPECT_EQ(Console().RowText(1), Padded("text"));
    // With no keyboard a key counts as pressed, so a loop polling for one goes on to ReadKey,
    // which ends the program with 255.
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(EndCode([] { ReadKey(); }), 255);
}

}  // namespace
}  // namespace molvex
