#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/graph.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/services.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

void InitProgram() {
    // The driver file is only looked for: its presence says the program is installed.
    if (!FindFirstFile("SVGA256.BGI")) {
        WriteLn("MOLVEX requires the file SVGA256.BGI to operate");
        EndProgram(0);
    }
    RegisterBGIdriver();
    Randomize(Platform().clock ? Platform().clock->TimeOfDaySeed() : 0);

    settings.inputName = "TORUS.BMP";
    ResolveFileName(settings.inputName);
    settings.patternName = "PT1.BMP";
    ResolveFileName(settings.patternName);
    settings.outputName = "HIDDEN.BMP";
    settings.colorMapName = "MOL1.MAP";
    ResolveFileName(settings.colorMapName);

    settings.outputReady = false;
    settings.zScale = 1.0;
    settings.symmetry = "SYMM";
    settings.hideType = "NORMAL";

    // Whatever case the file has on disk, a found default pattern sets the repeat width.
    if (settings.patternName != kNulName) {
        ReadPatternWidth();
    } else {
        settings.maxRepeat = 0;
        settings.repeatScale = 0;
    }
    settings.abortRequested = false;
}

}  // namespace molvex
