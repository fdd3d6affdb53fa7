/*
 * Runs the program from setup through the menu loop to an exit status, and can separately reset
 * its shared state.
 */
#include "ui/program.h"

#include "bitmap/bitmap_format.h"
#include "bitmap/row_reader.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

void ResetProgramState() {
    settings = Settings{};
    currentHeader = ImageHeader{};
    patternHeader = ImageHeader{};
    rowBuffer.fill(0);
    rlePair = RlePair{};
    filePalette.fill(PaletteEntry{});
    screenPalette.fill(PaletteEntry{});
    ResetConsole();
    ResetGraphics();
    Randomize(0);
}

int RunProgram() {
    try {
        InitProgram();
        // InitProgram leaves this flag alone; left true, it would skip the menu.
        settings.quitRequested = false;
        while (!settings.quitRequested) MainMenu();
        WriteLn("Back in the System...");
        FlushConsole();
        return 0;
    } catch (const ProgramEnd& end) {
        // An early end skips the farewell line but still flushes the console.
        FlushConsole();
        return end.exitCode;
    }
}

}  // namespace molvex
