#pragma once
// The terminal side of the console: the 80x25 cells drawn with the 16 DOS colours in
// the top-left corner of the terminal's ordinary screen (or plain text when stdout is
// no terminal), stdin in raw mode, and its bytes turned into DOS key codes.

#include <cstdint>
#include <deque>
#include <functional>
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
// Resets the colours and writes text straight to stdout; safe in a signal handler.
void WriteTerminalEmergency(std::string_view text);

class TerminalPresenter : public ConsolePresenter {
  public:
    TerminalPresenter();

    // Called before any output, so that output can be held (while paused).
    void SetHold(std::function<void()> hold) { hold_ = std::move(hold); }

    void Text(std::string_view text) override;
    void LineEnd() override;
    void Cleared() override;
    void Show(const ConsoleBuffer& screen) override;
    // Draws the screen again at once when the terminal was given back after a stop.
    void ShowIfReclaimed(const ConsoleBuffer& screen);

    // The program is over: the cursor goes to the line after the last written row, with
    // the terminal's own colours; plain text is flushed.
    void Finish();

  private:
    void Hold();
    void FlushPlain();
    void DrawAll(std::string& out);
    std::function<void()> hold_;
    bool terminal_;
    bool utf8_;
    // Plain text: what waits to be written, and whether the last line was finished.
    std::string plain_;
    bool atLineStart_ = true;
    // Terminal: the cells as the terminal shows them.
    bool drawn_ = false;
    ConsoleBuffer shown_;
};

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
