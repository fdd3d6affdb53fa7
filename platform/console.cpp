/*
 * Keeps a screen of character cells in memory, passes what is written on to a presenter, and
 * builds lines and numbers from single key codes. A write changes the buffer first and then
 * reaches the presenter as text or line ends; a key read first has the presenter show the whole
 * buffer. Number input rests on ReadLine, which rests on ReadKey, so the break checks there cover
 * all keyboard input. Presenter, keys, tone and clock come from Platform(), and each may be null.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/decimal_text.h"
#include "platform/fixed_point.h"
#include "platform/graph.h"
#include "platform/program_end.h"
#include "platform/services.h"

namespace molvex {

namespace {

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr int kBell = 7;
constexpr int kBackspaceKey = 8;
constexpr int kLineFeed = 10;
constexpr int kEnterKey = 13;
constexpr int kBlank = 32;  // codes up to this one separate numbers
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr size_t kLineInputLimit = 255;  // the DOS line buffer

ConsoleBuffer console;

// Control-Break is acted on at the next console write or key read.
void CheckBreak() {
    if (volatile bool* pending = Platform().breakPending; pending && *pending) ControlBreak();
}

ConsolePresenter* Presenter() {
    return Platform().console;
}

bool IsBlank(char c) {
    // Without the cast, codes above 127 would be negative where char is signed and would count as
    // blanks.
    return static_cast<unsigned char>(c) <= kBlank;
}
// The first run of non-blank characters of the first line that holds one; the
// rest of that line is dropped.
std::string ReadNumberToken() {
    for (;;) {
        const std::string line = ReadLine(kLineInputLimit);
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        if (start == line.size()) continue;
        size_t end = start;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        return line.substr(start, end - start);
    }
}

}  // namespace

// ---- ConsoleBuffer ----

void ConsoleBuffer::Clear() {
    // Cleared cells take the current attribute, so the background colour in use fills the screen.
    for (auto& row : cells_) row.fill(ConsoleCell{' ', attribute_});
    column_ = 1;
    row_ = 1;
}

void ConsoleBuffer::GotoXY(int column, int row) {
    // A position off the screen is ignored, not clamped; the free GotoXY then sees an unmoved
    // cursor and sends the presenter nothing.
    if (column < 1 || column > kConsoleColumns || row < 1 || row > kConsoleRows) return;
    column_ = column;
    row_ = row;
}

void ConsoleBuffer::SetTextColor(int colour) {
    // Keeps the background but drops the old blink bit, which only a colour above 15 sets again:
    // 20 on black gives 4 | 0x80 = 0x84.
    uint8_t attribute = (attribute_ & kBackgroundBits) | (colour & 0x0F);
    if (colour > 15) attribute |= kBlinkBit;
    attribute_ = attribute;
}

void ConsoleBuffer::Put(std::string_view text) {
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
            case kBell:
                break;  // the console does not store a bell
            case kBackspaceKey:
                Backspace();
                break;
            case kEnterKey:
                column_ = 1;
                break;
            case kLineFeed:
                if (row_ == kConsoleRows) {
                    Scroll();
                } else {
                    ++row_;
                }
                break;
            default:
                cells_[row_ - 1][column_ - 1] = ConsoleCell{c, attribute_};
                // Wrapping at once keeps column_ within the row, so the next character has a valid
                // cell. Filling the last cell of the bottom row therefore scrolls straight away.
                if (++column_ > kConsoleColumns) LineEnd();
                break;
        }
    }
}

void ConsoleBuffer::LineEnd() {
    column_ = 1;
    if (row_ == kConsoleRows) {
        Scroll();
    } else {
        ++row_;
    }
}

void ConsoleBuffer::Backspace() {
    // Only moves the cursor, and stops at the left margin; erasing takes a blank written over the
    // character.
    if (column_ > 1) --column_;
}

std::string ConsoleBuffer::RowText(int row) const {
    std::string text;
    text.reserve(kConsoleColumns);
    for (const ConsoleCell& cell : cells_[row - 1]) text += cell.character;
    return text;
}

void ConsoleBuffer::Scroll() {
    // Going from the top down, each row is copied up before it is overwritten itself. The cursor
    // is left alone, so a line feed on the bottom row stays there.
    for (int row = 1; row < kConsoleRows; ++row) cells_[row - 1] = cells_[row];
    cells_[kConsoleRows - 1].fill(ConsoleCell{' ', attribute_});
}

// ---- The console in use ----

ConsoleBuffer& Console() {
    return console;
}

void ResetConsole() {
    console = ConsoleBuffer{};
}

void ClrScr() {
    CheckBreak();
    console.Clear();
    if (ConsolePresenter* presenter = Presenter()) presenter->Cleared();
}

// A transcript has no cursor: a move shows in it as the line ends and blanks that
// would bring a typewriter there.
void GotoXY(int column, int row) {
    const int fromColumn = console.CursorColumn(), fromRow = console.CursorRow();
    console.GotoXY(column, row);
    ConsolePresenter* presenter = Presenter();
    if (!presenter || (console.CursorColumn() == fromColumn && console.CursorRow() == fromRow)) {
        return;
    }
    // Counts from the left margin, which is right after a line end. A move from column 5 to 8 on
    // the same row needs no line end and just 3 blanks.
    int blanks = console.CursorColumn() - 1;
    if (console.CursorRow() == fromRow && console.CursorColumn() > fromColumn) {
        blanks = console.CursorColumn() - fromColumn;
    } else {
        // A move up, or back along the row, gives a difference of 0 or less but still needs a
        // fresh line: from column 5 to 3 on one row sends one line end and 2 blanks.
        const int lineEnds = std::max(console.CursorRow() - fromRow, 1);
        for (int i = 0; i < lineEnds; ++i) presenter->LineEnd();
    }
    if (blanks > 0) presenter->Text(std::string(static_cast<size_t>(blanks), ' '));
}

void TextColor(int colour) {
    console.SetTextColor(colour);
}

void Write(std::string_view text) {
    CheckBreak();
    console.Put(text);
    if (ConsolePresenter* presenter = Presenter()) presenter->Text(text);
}

void WriteLn(std::string_view text) {
    if (!text.empty()) Write(text);
    CheckBreak();
    console.LineEnd();
    if (ConsolePresenter* presenter = Presenter()) presenter->LineEnd();
}

void WriteInt(long long value, int width) {
    char text[64];
    // The clamp keeps a negative width from meaning left-justified, and with at most 40 columns
    // any value fits the 64 bytes.
    std::snprintf(text, sizeof text, "%*lld", std::clamp(width, 0, 40), value);
    Write(text);
}

void WriteReal(double value, int width, int decimals) {
    // Negative zero compares equal to 0, so the assignment drops its sign.
    if (value == 0) value = 0;  // no "-0.000"
    std::string text = FixedPoint(value, std::clamp(decimals, 0, 30));
    const size_t fieldWidth = static_cast<size_t>(std::clamp(width, 0, 40));
    // The width is a minimum: a longer number is written whole.
    if (text.size() < fieldWidth) text.insert(0, fieldWidth - text.size(), ' ');
    Write(text);
}

void FlushConsole() {
    if (ConsolePresenter* presenter = Presenter()) presenter->Show(console);
}

// ---- Keys ----

int ReadKey() {
    // Shows pending output before the wait, so that a prompt is visible when its answer is due.
    FlushConsole();
    if (GraphicsActive()) PumpGraphics();
    CheckBreak();
    KeySource* keys = Platform().keys;
    // A missing key source reads as Control-Break, so a run without a keyboard does not wait for
    // input.
    const int key = keys ? keys->ReadKey() : kControlBreakKey;
    if (key == kControlBreakKey) ControlBreak();
    // Checked again because a break may have been flagged during the wait for the key.
    CheckBreak();
    return key;
}

bool KeyPressed() {
    if (GraphicsActive()) PumpGraphics();
    CheckBreak();
    KeySource* keys = Platform().keys;
    return keys ? keys->KeyPressed() : true;  // no keyboard: the next read ends the run
}

int ReadCommandKey() {
    const int key = ReadKey();
    // Code 0 announces an extended key; its second code is read and dropped here, or the next read
    // would take it for a key of its own.
    if (key == 0) ReadKey();
    return key;
}

std::string ReadLine(size_t maxChars) {
    std::string line;
    for (;;) {
        const int key = ReadKey();
        if (key == kEnterKey || key == kLineFeed) break;
        if (key == 0) {
            ReadKey();  // an extended key has no place in a line
        } else if (key == kBackspaceKey) {
            if (!line.empty()) {
                line.pop_back();
                // Steps back, blanks the character and steps back again, since a backspace alone
                // erases nothing.
                Write("\b \b");
            }
        } else if (key >= kFirstPrintable && key <= kLastPrintable &&
                   line.size() < kLineInputLimit) {
            line += static_cast<char>(key);
            Write(std::string_view(&line.back(), 1));
        }
    }
    WriteLn();
    // The limit applies only once the line is ended: with maxChars 8, twelve typed characters are
    // all echoed and can be erased, and the first 8 are returned.
    if (line.size() > maxChars) line.resize(maxChars);
    return line;
}

double ReadReal() {
    const std::string token = ReadNumberToken();
    double value = 0;
    if (!ParseReal(token, value)) {
        RuntimeError(dos::kInvalidNumericFormat, "reading a number from the keyboard");
    }
    return value;
}

long long ReadInteger() {
    const std::string token = ReadNumberToken();
    long long value = 0;
    if (!ParseInteger(token, value)) {
        RuntimeError(dos::kInvalidNumericFormat, "reading a whole number from the keyboard");
    }
    return value;
}

bool ParseReal(std::string_view token, double& value) {
    // Tested first because strtod alone would accept the leading 12 of "12abc". A refused token
    // leaves value as it was.
    if (!IsDecimalNumber(token, PlusSign::kAllowed)) return false;
    // strtod gives +-HUGE_VAL (infinity) beyond the double range and 0 below it,
    // which is what the callers clamp.
    const std::string text(token);
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

// ---- Speaker and clock ----

void Sound(int hertz) {
    if (Tone* tone = Platform().tone) tone->SoundOn(hertz);
}

void NoSound() {
    if (Tone* tone = Platform().tone) tone->SoundOff();
}

void Delay(int milliseconds) {
    // With no clock the call returns at once, so timed pauses vanish.
    if (Clock* clock = Platform().clock) clock->Delay(milliseconds);
}

}  // namespace molvex
