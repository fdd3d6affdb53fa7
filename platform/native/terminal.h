#pragma once
// The terminal itself: stdin in raw mode and its bytes turned into DOS key codes,
// stdout's size and the requests to draw it all again.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/services.h"

namespace molvex {

// Raw mode for a terminal on stdin: no echo, no line editing, no signal keys, flow
// control kept. Saved once; restoring is idempotent and safe in a signal handler.
void EnterRawTerminal();
void RestoreTerminal();
// The terminal was given back to the shell for a while (a stop): raw mode again, and
// the next Show draws every cell.
void ReclaimTerminal();
bool StdoutIsTerminal();
// Resets the colours, shows the cursor and writes text straight to stdout; safe in a
// signal handler.
void WriteTerminalEmergency(std::string_view text);
// Writes all of text to stdout (a closed stdout loses it).
void WriteToTerminal(std::string_view text);

struct TerminalSize {
    int rows = kConsoleRows, columns = kConsoleColumns;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};
// stdout's size; 80x25 when it has none.
TerminalSize QueryTerminalSize();
// The size changed (SIGWINCH): the next look repaints everything. Signal-safe.
void NoteTerminalResized();
// True once after a stop or a resize asked for the whole screen to be drawn again.
bool TakeRepaintRequest();

// stdin as a keyboard: bytes as they come (a terminal in raw mode, a pipe or a file),
// decoded to DOS codes. An extended key becomes 0 and its scan code; Ctrl-\ becomes
// kControlBreakKey.
class TerminalKeys {
  public:
    TerminalKeys();
    // Takes what waits on stdin, waiting up to timeoutMs for it, and decodes it.
    void Poll(std::deque<int>& keys, int timeoutMs);
    // Bytes that may still become an escape sequence wait to be decoded.
    bool Undecided() const { return !bytes_.empty(); }
    // The input has ended and everything in it is decoded.
    bool Closed() const { return ended_ && bytes_.empty(); }

  private:
    void Decode(std::deque<int>& keys);
    std::string bytes_;
    uint64_t lastArrival_ = 0;
    bool ended_ = false;
    bool afterCarriageReturn_ = false;
};

// Decodes the keys at the front of bytes (stdin's, as they came) into keys and returns
// how many bytes it took. An escape sequence that may still be incomplete is left for
// later unless final is set (no more bytes will come soon), when its Escape is a key.
// afterCarriageReturn carries over between calls, so that CR LF is one Enter.
size_t DecodeTerminalBytes(std::string_view bytes, bool final, bool& afterCarriageReturn,
                           std::deque<int>& keys);

}  // namespace molvex
