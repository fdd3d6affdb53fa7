#include "platform/native/terminal_presenter.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <iterator>

#include "platform/console_view.h"

namespace molvex {

namespace {

// ---- Glyphs ----

// The PC character set as Unicode, for the cells of the screen.
constexpr char16_t kLowGlyphs[] = u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
// clang-format off
constexpr char16_t kHighGlyphs[] =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// clang-format on
static_assert(std::size(kLowGlyphs) == 32 + 1 && std::size(kHighGlyphs) == 128 + 1);

void AppendGlyph(std::string& out, char character, bool utf8) {
    const auto code = static_cast<unsigned char>(character);
    if (code >= 32 && code < 127) {
        out += character;
        return;
    }
    if (!utf8) {
        out += code == 0 ? ' ' : '?';
        return;
    }
    const char32_t glyph = code < 32     ? kLowGlyphs[code]
                           : code == 127 ? u'⌂'
                                         : kHighGlyphs[code - 128];
    if (glyph < 0x80) {
        out += static_cast<char>(glyph);
    } else if (glyph < 0x800) {
        out += static_cast<char>(0xC0 | glyph >> 6);
        out += static_cast<char>(0x80 | (glyph & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | glyph >> 12);
        out += static_cast<char>(0x80 | (glyph >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (glyph & 0x3F));
    }
}

// ---- Colours and cursor ----

// DOS colours count blue, green, red from bit 0; ANSI ones red, green, blue.
int AnsiColour(int dosColour) {
    return (dosColour & 1) << 2 | (dosColour & 2) | (dosColour & 4) >> 2;
}

void AppendAttribute(std::string& out, uint8_t attribute) {
    const int foreground = attribute & 0x0F;
    const int background = attribute >> 4 & 0x07;
    out += "\x1b[0;";
    out += std::to_string((foreground & 8 ? 90 : 30) + AnsiColour(foreground));
    out += ';';
    out += std::to_string(40 + AnsiColour(background));
    if (attribute & 0x80) out += ";5";
    out += 'm';
}

void AppendCursorTo(std::string& out, int column, int row) {
    out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

bool LocaleIsUtf8() {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string restore = previous ? previous : "C";
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, restore.c_str());
    return utf8;
}

// The lowest row that shows anything (a character, or a coloured background), counting
// the cursor's row when it stands behind some text.
int LastWrittenRow(const ConsoleBuffer& screen) {
    int last = screen.CursorColumn() > 1 ? screen.CursorRow() : screen.CursorRow() - 1;
    for (int row = kConsoleRows; row > last; --row) {
        for (int column = 1; column <= kConsoleColumns; ++column) {
            const ConsoleCell& cell = screen.Cell(column, row);
            if (cell.character != ' ' || (cell.attribute & 0x70) != 0) {
                last = row;
                break;
            }
        }
    }
    return last;
}

constexpr const char* kClearScreen = "\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
// xterm's title stack: the title the terminal had comes back at the end.
constexpr const char* kSaveTitle = "\x1b[22;0t";
constexpr const char* kRestoreTitle = "\x1b[23;0t";

// Control characters would end the title's sequence early.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c;
    return out;
}

}  // namespace

TerminalPresenter::TerminalPresenter()
    : terminal_(isatty(STDOUT_FILENO) == 1), utf8_(terminal_ && LocaleIsUtf8()) {}

void TerminalPresenter::Hold() {
    if (hold_) hold_();
}

void TerminalPresenter::Text(std::string_view text) {
    Hold();
    if (terminal_ || text.empty()) return;
    plain_ += text;
    atLineStart_ = false;
}

void TerminalPresenter::LineEnd() {
    Hold();
    if (terminal_) return;
    plain_ += '\n';
    atLineStart_ = true;
    FlushPlain();
}

// A plain transcript has no screens; a new one starts on a line of its own.
void TerminalPresenter::Cleared() {
    Hold();
    if (terminal_ || atLineStart_) return;
    plain_ += '\n';
    atLineStart_ = true;
}

void TerminalPresenter::FlushPlain() {
    WriteToTerminal(plain_);
    plain_.clear();
}

void TerminalPresenter::Show(const ConsoleBuffer& screen) {
    Hold();
    if (!terminal_) {
        FlushPlain();
        return;
    }
    std::string out;
    const TerminalSize size = QueryTerminalSize();
    bool everything = TakeRepaintRequest() || !drawn_ || size != size_;
    if (!drawn_) {
        // The first picture takes the top-left corner of a blank screen; what the
        // terminal showed before is scrolled up into its history rather than wiped.
        out += "\x1b[0m";
        out.append(static_cast<size_t>(size.rows), '\n');
    }
    size_ = size;
    drawn_ = true;
    if (size.columns < kConsoleColumns) {
        // Wrapped rows would garble every screen; the program goes on meanwhile, and
        // the console comes back whole once the terminal is wide enough.
        if (everything || !narrow_) {
            out += kClearScreen;
            out += NarrowTerminalNotice(size.columns).substr(0, static_cast<size_t>(size.columns));
        }
        narrow_ = true;
        shown_ = screen;
        WriteToTerminal(out);
        return;
    }
    if (narrow_) everything = true;
    narrow_ = false;
    const int top = FirstShownRow(screen, size.rows);
    if (top != top_) everything = true;
    top_ = top;
    if (everything) out += kClearScreen;
    DrawCells(screen, everything, out);
    if (everything) AppendStatusRow(out);
    shown_ = screen;
    AppendCursor(out);
    WriteToTerminal(out);
}

// Each row is drawn from its first changed cell to its last.
void TerminalPresenter::DrawCells(const ConsoleBuffer& screen, bool everything, std::string& out) {
    const int bottom = std::min(kConsoleRows, top_ + size_.rows - 1);
    int attribute = -1;
    for (int row = top_; row <= bottom; ++row) {
        int first = 1, last = kConsoleColumns;
        if (!everything) {
            while (first <= last && screen.Cell(first, row) == shown_.Cell(first, row)) ++first;
            while (last >= first && screen.Cell(last, row) == shown_.Cell(last, row)) --last;
        }
        if (first > last) continue;
        AppendCursorTo(out, first, row - top_ + 1);
        for (int column = first; column <= last; ++column) {
            const ConsoleCell& cell = screen.Cell(column, row);
            if (cell.attribute != attribute) {
                attribute = cell.attribute;
                AppendAttribute(out, cell.attribute);
            }
            AppendGlyph(out, cell.character, utf8_);
        }
    }
    if (attribute >= 0) out += "\x1b[0m";
}

void TerminalPresenter::AppendStatusRow(std::string& out) const {
    if (narrow_ || size_.rows <= kConsoleRows) return;
    AppendCursorTo(out, 1, kConsoleRows + 1);
    out += "\x1b[0m";
    out += Printable(status_).substr(0, static_cast<size_t>(size_.columns));
    out += "\x1b[K";
}

// The cursor stands where the console's is, or is hidden while that row is out of view.
void TerminalPresenter::AppendCursor(std::string& out) {
    const int row = shown_.CursorRow() - top_ + 1;
    const bool inView = !narrow_ && row >= 1 && row <= size_.rows;
    if (inView) AppendCursorTo(out, shown_.CursorColumn(), row);
    if (inView == cursorHidden_) {
        out += inView ? kShowCursor : kHideCursor;
        cursorHidden_ = !inView;
    }
}

void TerminalPresenter::Status(std::string_view line) {
    if (!terminal_ || line == status_) return;
    status_ = line;
    std::string out;
    if (!titleSaved_) {
        out += kSaveTitle;
        titleSaved_ = true;
    }
    out += "\x1b]0;MOLVEX";
    if (!line.empty()) out += " - " + Printable(line);
    out += '\a';
    if (drawn_ && !narrow_ && size_.rows > kConsoleRows) {
        AppendStatusRow(out);
        AppendCursor(out);
    }
    WriteToTerminal(out);
}

void TerminalPresenter::RepaintIfAsked(const ConsoleBuffer& screen) {
    if (!terminal_ || !drawn_) return;
    if (TakeRepaintRequest()) {
        size_ = TerminalSize{0, 0};  // whatever the size now, all of it is drawn again
        Show(screen);
    }
}

void TerminalPresenter::Finish() {
    if (!terminal_) {
        FlushPlain();
        return;
    }
    std::string out;
    if (drawn_) {
        out += "\x1b[0m";
        if (cursorHidden_) out += kShowCursor;
        cursorHidden_ = false;
        const int last = narrow_ ? 1 : LastWrittenRow(shown_) - top_ + 1;
        if (last < 1) {
            AppendCursorTo(out, 1, 1);
        } else {
            AppendCursorTo(out, 1, std::min(last, size_.rows));
            out += "\r\n";
        }
        out += "\x1b[J";  // the blank rows below go back to the terminal's own colours
    }
    if (titleSaved_) out += kRestoreTitle;
    titleSaved_ = false;
    WriteToTerminal(out);
}

}  // namespace molvex
