// Which console rows a terminal of another size shows, and the notice of a narrow one.

#include "platform/console_view.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace molvex {
namespace {

struct ViewCase {
    const char* name;
    int textRows;      // rows 1..textRows hold text
    int cursorRow;     // where the cursor waits
    int cursorColumn;  // 1: at the start of its row
    int terminalRows;
    int firstShown;
};

// Worked by hand: the shown rows end at the cursor's row, or at the row above it
// when the cursor waits at the start of an empty row; never beyond rows 1..25.
constexpr ViewCase kViews[] = {
    {"a full terminal shows everything", 25, 25, 10, 25, 1},
    {"a taller terminal too", 25, 25, 10, 30, 1},
    {"the menu: cursor below its 24 rows", 24, 25, 1, 24, 1},
    {"a prompt on row 25 with typing", 25, 25, 22, 24, 2},
    {"a prompt on row 25, nothing typed yet", 24, 25, 1, 20, 5},
    {"the cursor at the start of a row with text", 25, 25, 1, 24, 2},
    {"a short dialog stays at the top", 5, 5, 21, 24, 1},
    {"a prompt on row 12 of a 10-row terminal", 12, 12, 21, 10, 3},
    {"the cursor at the top of a full screen", 25, 1, 1, 24, 1},
    {"a one-row terminal shows the cursor's row", 25, 17, 4, 1, 17},
};

TEST(ConsoleViewTest, ShortTerminalsShowTheRowsEndingAtTheCursor) {
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.name);
        ConsoleBuffer screen;
        for (int row = 1; row <= c.textRows; ++row) {
            screen.GotoXY(1, row);
            screen.Put("row " + std::to_string(row));
        }
        screen.GotoXY(c.cursorColumn, c.cursorRow);
        EXPECT_EQ(FirstShownRow(screen, c.terminalRows), c.firstShown);
    }
}

TEST(ConsoleViewTest, NarrowNoticeNamesTheWidth) {
    EXPECT_EQ(NarrowTerminalNotice(60), "MOLVEX needs a terminal 80 columns wide; this one is 60");
    EXPECT_EQ(NarrowTerminalNotice(79), "MOLVEX needs a terminal 80 columns wide; this one is 79");
}

}  // namespace
}  // namespace molvex
