#pragma once
// The console on the terminal: the 80x25 cells drawn with the 16 DOS colours in the
// top-left corner of the terminal's ordinary screen (or plain text when stdout is no
// terminal). A shorter terminal shows the rows around the cursor, a narrower one a
// notice instead; a change of size draws everything again. The status line goes to
// the terminal's title and, when there is room, to the row below the console.

#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/native/terminal.h"
#include "platform/services.h"

namespace molvex {

class TerminalPresenter : public ConsolePresenter {
  public:
    TerminalPresenter();

    // Called before any output, so that output can be held (while paused).
    void SetHold(std::function<void()> hold) { hold_ = std::move(hold); }

    void Text(std::string_view text) override;
    void LineEnd() override;
    void Cleared() override;
    void Show(const ConsoleBuffer& screen) override;
    void Status(std::string_view line) override;
    // Draws the screen again at once after a stop or a change of size.
    void RepaintIfAsked(const ConsoleBuffer& screen);
    // The notice stands in place of the console.
    bool TooNarrow() const { return narrow_; }

    // The program is over: the cursor goes to the line after the last written row, with
    // the terminal's own colours and title; plain text is flushed.
    void Finish();

  private:
    void Hold();
    void FlushPlain();
    void DrawCells(const ConsoleBuffer& screen, bool everything, std::string& out);
    void AppendStatusRow(std::string& out) const;
    void AppendCursor(std::string& out);
    std::function<void()> hold_;
    bool terminal_;
    bool utf8_;
    // Plain text: what waits to be written, and whether the last line was finished.
    std::string plain_;
    bool atLineStart_ = true;
    // Terminal: the cells as the terminal shows them, the size they were drawn for and
    // the console row on its top row; or the notice, when it is too narrow.
    bool drawn_ = false;
    ConsoleBuffer shown_;
    TerminalSize size_;
    int top_ = 1;
    bool narrow_ = false;
    bool cursorHidden_ = false;
    std::string status_;
    bool titleSaved_ = false;
};

}  // namespace molvex
