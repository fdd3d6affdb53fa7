#pragma once
// The DOS text console: an 80x25 cell buffer with a cursor and a text attribute,
// keys with DOS codes, line input with echo and editing, and number reading.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/whole_number.h"

namespace molvex {

constexpr int kConsoleColumns = 80;
constexpr int kConsoleRows = 25;

struct ConsoleCell {
    char character = ' ';
    uint8_t attribute = 0x07;  // low nibble foreground, bits 4-6 background, bit 7 blink
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

class ConsoleBuffer {
  public:
    ConsoleBuffer() { Clear(); }
    void Clear();                      // spaces in the current attribute, cursor to 1,1
    void GotoXY(int column, int row);  // 1-based; out-of-range moves are ignored
    void SetTextColor(int colour);     // 0..15; 16 and above: colour mod 16, blinking
    void Put(std::string_view text);   // wraps at column 80, scrolls at row 25
    void LineEnd();                    // CR LF
    void Backspace();                  // cursor one left (not past column 1)

    const ConsoleCell& Cell(int column, int row) const { return cells_[row - 1][column - 1]; }
    std::string RowText(int row) const;  // 80 characters
    int CursorColumn() const { return column_; }
    int CursorRow() const { return row_; }
    uint8_t Attribute() const { return attribute_; }

  private:
    void Scroll();
    std::array<std::array<ConsoleCell, kConsoleColumns>, kConsoleRows> cells_{};
    int column_ = 1, row_ = 1;
    uint8_t attribute_ = 0x07;
};

// The console in use.
ConsoleBuffer& Console();
void ResetConsole();

void ClrScr();
void GotoXY(int column, int row);
void TextColor(int colour);
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void WriteInt(long long value, int width = 0);          // right-aligned in at least width
void WriteReal(double value, int width, int decimals);  // fixed point
void FlushConsole();  // shows the cells (before a wait and at the end)

// Keys. ReadKey waits, without echo; an extended key gives 0, then its scan code.
int ReadKey();
bool KeyPressed();
// Reads a key and, when it is an extended key, drops its scan code (returns 0).
int ReadCommandKey();

// Line input with echo and Backspace editing, ended by Enter. Returns at most
// maxChars characters; the rest of the line is discarded.
std::string ReadLine(size_t maxChars = 255);
// Numbers: blanks and empty lines are skipped, the number ends at the next blank,
// the rest of the line is discarded. Text that is no number ends the program with
// run-time error 106.
double ReadReal();
long long ReadInteger();  // decimal or "$" hexadecimal, saturated to 64 bits

// Parses one token as a number; false when it is not one. Whole numbers are read by
// ParseInteger, which colour maps share.
bool ParseReal(std::string_view token, double& value);

// Speaker and clock.
void Sound(int hertz);
void NoSound();
void Delay(int milliseconds);

}  // namespace molvex
