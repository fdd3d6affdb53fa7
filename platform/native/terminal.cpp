#include "platform/native/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

namespace molvex {

namespace {

// ---- Raw mode ----

struct termios savedMode;
volatile sig_atomic_t rawModeOn = 0;
volatile sig_atomic_t redrawAll = 0;
bool stdoutTerminal = false;
bool modeSaved = false;

void ApplyRawMode() {
    struct termios raw = savedMode;
    // Ctrl-C and Ctrl-\ arrive as keys; Ctrl-S / Ctrl-Q keep pausing the output.
    raw.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
    raw.c_iflag |= IXON;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawModeOn = 1;
}

void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed stdout loses the output, not the program
        text.remove_prefix(static_cast<size_t>(written));
    }
}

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

int TerminalRows() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
    return kConsoleRows;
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

// ---- Keys ----

constexpr uint64_t kEscapeWaitMs = 50;  // a lone Escape is one with nothing behind it
constexpr int kEscape = 27;
constexpr size_t kLongestSequence = 32;

uint64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

enum class Escape { kIncomplete, kNotSequence, kDone };

// PC scan codes.
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79;
constexpr int kPageUp = 73, kPageDown = 81, kInsert = 82, kDelete = 83, kShiftTab = 15;
constexpr int kF1 = 59, kF11 = 133, kF12 = 134;

// The final letters of cursor and SS3 sequences.
struct LetterKey {
    char letter;
    int scan;
};
constexpr LetterKey kLetterKeys[] = {{'A', kUp},     {'B', kDown},  {'C', kRight}, {'D', kLeft},
                                     {'H', kHome},   {'F', kEnd},   {'P', kF1},    {'Q', kF1 + 1},
                                     {'R', kF1 + 2}, {'S', kF1 + 3}};

// ESC [ n ~ keys by n, as xterm and the Linux console number them; 0 for none.
constexpr int kNumberedKeys[] = {0,       kHome,   kInsert, kDelete, kEnd,    kPageUp, kPageDown,
                                 kHome,   kEnd,    0,       0,       kF1,     kF1 + 1, kF1 + 2,
                                 kF1 + 3, kF1 + 4, 0,       kF1 + 5, kF1 + 6, kF1 + 7, kF1 + 8,
                                 kF1 + 9, 0,       kF11,    kF12};

int ScanOfLetter(char letter) {
    for (const LetterKey& key : kLetterKeys) {
        if (key.letter == letter) return key.scan;
    }
    return 0;
}

int ScanOfNumber(int number) {
    return number >= 0 && number < static_cast<int>(std::size(kNumberedKeys))
               ? kNumberedKeys[number]
               : 0;
}

// bytes starts with ESC. A sequence no key is known for is taken and gives scan 0.
Escape ParseEscape(std::string_view bytes, size_t& length, int& scan) {
    scan = 0;
    if (bytes.size() < 2) return Escape::kIncomplete;
    if (bytes[1] == 'O') {  // SS3
        if (bytes.size() < 3) return Escape::kIncomplete;
        scan = ScanOfLetter(bytes[2]);
        length = 3;
        return scan ? Escape::kDone : Escape::kNotSequence;
    }
    if (bytes[1] != '[') return Escape::kNotSequence;
    if (bytes.size() < 3) return Escape::kIncomplete;
    if (bytes[2] == '[') {  // the Linux console's F1..F5
        if (bytes.size() < 4) return Escape::kIncomplete;
        if (bytes[3] < 'A' || bytes[3] > 'E') return Escape::kNotSequence;
        scan = kF1 + bytes[3] - 'A';
        length = 4;
        return Escape::kDone;
    }
    size_t at = 2;
    while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;  // parameters
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
    if (at >= kLongestSequence) return Escape::kNotSequence;
    if (at == bytes.size()) return Escape::kIncomplete;
    const char final = bytes[at];
    if (final < 0x40 || final > 0x7E) return Escape::kNotSequence;
    length = at + 1;
    // Modifiers (";5" and the like) are ignored: Ctrl-Up is still Up.
    int number = 0;
    for (size_t i = 2; i < at && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        number = number * 10 + (bytes[i] - '0');
    }
    const bool privateSequence = at > 2 && bytes[2] >= 0x3C;  // "?", "<", "=", ">"
    if (privateSequence) return Escape::kDone;
    if (final == '~') {
        scan = ScanOfNumber(number);
    } else if (final == 'Z') {
        scan = kShiftTab;
    } else {
        scan = ScanOfLetter(final);
    }
    return Escape::kDone;
}

}  // namespace

// ---- Raw mode ----

void EnterRawTerminal() {
    stdoutTerminal = isatty(STDOUT_FILENO) == 1;
    if (!modeSaved) {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
        modeSaved = true;
        std::atexit(RestoreTerminal);
    }
    ApplyRawMode();
}

void RestoreTerminal() {
    if (!rawModeOn) return;
    rawModeOn = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void ReclaimTerminal() {
    if (modeSaved && !rawModeOn) ApplyRawMode();
    redrawAll = 1;
}

bool StdoutIsTerminal() {
    return stdoutTerminal;
}

void WriteTerminalEmergency(std::string_view text) {
    if (stdoutTerminal) WriteAll("\x1b[0m");
    WriteAll(text);
}

// ---- TerminalPresenter ----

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
    WriteAll(plain_);
    plain_.clear();
}

// The first picture takes the top-left corner of a blank screen; what the terminal
// showed before is scrolled up into its history rather than wiped.
void TerminalPresenter::DrawAll(std::string& out) {
    out += "\x1b[0m";
    out.append(static_cast<size_t>(TerminalRows()), '\n');
    out += "\x1b[H\x1b[2J";
}

void TerminalPresenter::Show(const ConsoleBuffer& screen) {
    Hold();
    if (!terminal_) {
        FlushPlain();
        return;
    }
    std::string out;
    if (redrawAll) {
        redrawAll = 0;
        drawn_ = false;
    }
    if (!drawn_) DrawAll(out);
    // Each row is drawn from its first changed cell to its last.
    int attribute = -1;
    for (int row = 1; row <= kConsoleRows; ++row) {
        int first = 1, last = kConsoleColumns;
        if (drawn_) {
            while (first <= last && screen.Cell(first, row) == shown_.Cell(first, row)) ++first;
            while (last >= first && screen.Cell(last, row) == shown_.Cell(last, row)) --last;
        }
        if (first > last) continue;
        AppendCursorTo(out, first, row);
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
    AppendCursorTo(out, screen.CursorColumn(), screen.CursorRow());
    WriteAll(out);
    shown_ = screen;
    drawn_ = true;
}

void TerminalPresenter::ShowIfReclaimed(const ConsoleBuffer& screen) {
    if (redrawAll) Show(screen);
}

void TerminalPresenter::Finish() {
    if (!terminal_) {
        FlushPlain();
        return;
    }
    if (!drawn_) return;
    std::string out = "\x1b[0m";
    const int last = LastWrittenRow(shown_);
    if (last < 1) {
        AppendCursorTo(out, 1, 1);
    } else {
        AppendCursorTo(out, 1, last);
        out += "\r\n";
    }
    out += "\x1b[J";  // the blank rows below go back to the terminal's own colours
    WriteAll(out);
}

// ---- TerminalKeys ----

TerminalKeys::TerminalKeys() = default;

void TerminalKeys::Poll(std::deque<int>& keys, int timeoutMs) {
    if (ended_) {
        if (timeoutMs > 0 && bytes_.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        }
    } else {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, timeoutMs) > 0) {
            char chunk[512];
            const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got > 0) {
                bytes_.append(chunk, static_cast<size_t>(got));
                lastArrival_ = NowMs();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ended_ = true;
            }
        }
    }
    if (bytes_.empty()) return;
    const bool final = ended_ || NowMs() - lastArrival_ >= kEscapeWaitMs;
    bytes_.erase(0, DecodeTerminalBytes(bytes_, final, afterCarriageReturn_, keys));
}

size_t DecodeTerminalBytes(std::string_view bytes, bool final, bool& afterCarriageReturn,
                           std::deque<int>& keys) {
    size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == kEscape) {
            afterCarriageReturn = false;
            size_t length = 0;
            int scan = 0;
            const Escape escape = ParseEscape(bytes.substr(at), length, scan);
            if (escape == Escape::kIncomplete && !final) return at;
            if (escape == Escape::kDone) {
                if (scan) {
                    keys.push_back(0);
                    keys.push_back(scan);
                }
                at += length;
            } else {
                keys.push_back(kEscape);
                ++at;
            }
            continue;
        }
        ++at;
        const bool lineFeedOfEnter = byte == '\n' && afterCarriageReturn;
        afterCarriageReturn = byte == '\r';
        if (lineFeedOfEnter) continue;  // CR LF is one Enter
        switch (byte) {
            case '\r':
            case '\n':
                keys.push_back(13);
                break;
            case 127:
                keys.push_back(8);
                break;
            case 28:
                keys.push_back(kControlBreakKey);
                break;  // Ctrl-backslash
            case 0:     // Ctrl-@ is an extended key on the PC
                keys.push_back(0);
                keys.push_back(3);
                break;
            default:
                keys.push_back(byte);
                break;
        }
    }
    return at;
}

}  // namespace molvex
