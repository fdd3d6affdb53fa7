#pragma once
// Which part of the 80x25 console a terminal of another size shows.

#include <string>

#include "platform/console.h"

namespace molvex {

// The console row shown on a terminal's top row. A terminal of 25 rows or more
// shows them all. A shorter one shows the rows that end at the cursor's row, so that
// a prompt and what is typed stay in view; when the cursor waits at the start of an
// empty row (as below the main menu), they end at the row above it instead.
int FirstShownRow(const ConsoleBuffer& screen, int terminalRows);

// Shown in place of the console while the terminal is too narrow for it.
std::string NarrowTerminalNotice(int terminalColumns);

}  // namespace molvex
