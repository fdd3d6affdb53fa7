/*
 * Puts a terminal on stdin into raw mode, turns the bytes read there into DOS key codes, and
 * handles stdout's writes, size and repaint requests. EnterRawTerminal has to run first, because
 * restoring and reclaiming the terminal both work from the mode it saves. On the key side, Poll
 * collects bytes in a buffer, DecodeTerminalBytes takes keys off its front, and ParseEscape judges
 * whatever starts with ESC. A sequence that may be half arrived stays in the buffer until more
 * bytes come or the wait runs out.
 */
#include "platform/native/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace molvex {

namespace {

// ---- Raw mode ----

struct termios savedMode;
// Volatile sig_atomic_t lets a signal handler set these flags while the main program reads them.
volatile sig_atomic_t rawModeOn = 0;
volatile sig_atomic_t repaintRequested = 0;
bool stdoutTerminal = false;
// Guards savedMode, which holds nothing usable until this is true.
bool modeSaved = false;

// Starts from savedMode, not the current mode, so repeated calls give the same result. rawModeOn
// is set only on success.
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

// write may take only part of the text, so the loop goes on with the rest.
void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed stdout loses the output, not the program
        text.remove_prefix(static_cast<size_t>(written));
    }
}

// ---- Keys ----

constexpr uint64_t kEscapeWaitMs = 50;  // a lone Escape is one with nothing behind it
constexpr int kEscape = 27;
// Caps how long an unfinished sequence is held back before its Escape counts as a key.
constexpr size_t kLongestSequence = 32;

// The steady clock keeps a change of the system time from stretching or cutting short the escape
// wait.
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
        // An SS3 letter outside the table is refused, so the Escape, the O and the letter come out
        // as separate keys.
        return scan ? Escape::kDone : Escape::kNotSequence;
    }
    if (bytes[1] != '[') return Escape::kNotSequence;
    if (bytes.size() < 3) return Escape::kIncomplete;
    if (bytes[2] == '[') {  // the Linux console's F1..F5
        if (bytes.size() < 4) return Escape::kIncomplete;
        if (bytes[3] < 'A' || bytes[3] > 'E') return Escape::kNotSequence;
        // ESC [ [ C gives 59 + 67 - 65 = 61, the scan code of F3.
        scan = kF1 + bytes[3] - 'A';
        length = 4;
        return Escape::kDone;
    }
    size_t at = 2;
    while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;  // parameters
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
    // Tested before the incomplete case, so an endless run of parameters is given up instead of
    // awaited.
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
    // ESC [ 15 ~ has number 15, which the table turns into kF1 + 4 = 63, with length 5.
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
    // Set before the early return below, so it is right even when stdin is a pipe or a file.
    stdoutTerminal = isatty(STDOUT_FILENO) == 1;
    // Saving again on a later call could record raw mode as the mode to go back to.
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
    repaintRequested = 1;
}

void NoteTerminalResized() {
    repaintRequested = 1;
}

bool TakeRepaintRequest() {
    // Several requests before one look collapse into a single repaint.
    if (!repaintRequested) return false;
    repaintRequested = 0;
    return true;
}

TerminalSize QueryTerminalSize() {
    struct winsize size {};
    // A size with a zero in it counts as unknown, so callers get at least one row and column.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

void WriteToTerminal(std::string_view text) {
    WriteAll(text);
}

bool StdoutIsTerminal() {
    return stdoutTerminal;
}

void WriteTerminalEmergency(std::string_view text) {
    if (stdoutTerminal) WriteAll("\x1b[0m\x1b[?25h");
    WriteAll(text);
}

// ---- TerminalKeys ----

TerminalKeys::TerminalKeys() = default;

void TerminalKeys::Poll(std::deque<int>& keys, int timeoutMs) {
    if (ended_) {
        // poll would return at once on an ended input; sleeping keeps a caller's loop from
        // spinning.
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
    // With the last bytes at 1000 ms, a lone Escape still waits at 1030 and becomes a key from
    // 1050 on.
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
                // Only the ESC is taken here; the bytes behind it are decoded as ordinary keys, so
                // ESC x gives 27 and 120.
                keys.push_back(kEscape);
                ++at;
            }
            continue;
        }
        ++at;
        // Worked out before the flag is overwritten. CR LF LF gives two Enters: the first LF is
        // dropped and clears the flag, the second counts.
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
                // Zero is the prefix of an extended key, so it must not go out without a scan code
                // after it.
                keys.push_back(0);
                keys.push_back(3);
                break;
            default:
                // Bytes from 128 up pass through one by one, so a two-byte UTF-8 character arrives
                // as two keys.
                keys.push_back(byte);
                break;
        }
    }
    return at;
}

}  // namespace molvex
