/*
 * Chooses the console rows that a terminal shorter than 25 rows shows, normally ending at the
 * cursor's row, and words the notice for one that is too narrow.
 */
#include "platform/console_view.h"

#include <algorithm>

namespace molvex {

namespace {

constexpr uint8_t kBackgroundBits = 0x70;

bool RowIsEmpty(const ConsoleBuffer& screen, int row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
        const ConsoleCell& cell = screen.Cell(column, row);
        if (cell.character != ' ' || (cell.attribute & kBackgroundBits) != 0) return false;
    }
    return true;
}

}  // namespace

int FirstShownRow(const ConsoleBuffer& screen, int terminalRows) {
    if (terminalRows >= kConsoleRows) return 1;
    const int rows = std::max(terminalRows, 1);
    int lowest = screen.CursorRow();
    if (screen.CursorColumn() == 1 && lowest > 1 && RowIsEmpty(screen, lowest)) --lowest;
    // With 10 terminal rows and the cursor on row 20 the top is 20 - 10 + 1 = 11; the clamp keeps
    // it within 1 to 16.
    return std::clamp(lowest - rows + 1, 1, kConsoleRows - rows + 1);
}

std::string NarrowTerminalNotice(int terminalColumns) {
    return "MOLVEX needs a terminal " + std::to_string(kConsoleColumns) +
           " columns wide; this one is " + std::to_string(terminalColumns);
}

}  // namespace molvex
