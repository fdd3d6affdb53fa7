// The status line that says what the program waits for while graphics is on: the
// lines each command gives, in order, and none left behind at the menu.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "tests/test_support.h"
#include "ui/program.h"

namespace molvex {
namespace {

using Lines = std::vector<std::string>;

// These four texts are compared character for character with what the platform recorded, so a
// change to the wording, the punctuation or a space in the program's own status lines has to be
// made here too.
const std::string kRecolour = "0..8, M, O, P: colours; any other key: done";
const std::string kPaletteMap = "Palette map: U up, D down, Q back to the colours";
const std::string kShapes = "D, S, P, W, C, M, T: shape; any other key: none";
const std::string kMessage = "Type the message, then Enter; the terminal echoes it";

// One complete session: the keys take the program from its start to its end, and the lines are the
// status texts expected along the way. An empty string among them stands for the line being
// cleared, so a prompt left behind fails the comparison as surely as a wrong one.
struct StatusCase {
    const char* name;
    std::string_view keys;
    Lines lines;
};

// In the message case M at the shape menu opens the message prompt, HI and Enter answer it, the
// space ends the recolouring and Q leaves the program, so three prompts are each followed by a
// clearing.
const StatusCase kCases[] = {
    {"H: the preview, the build, the recolouring",
     "H0 Q",
     {"Drawing TORUS.BMP; Escape stops", "", "Making HIDDEN.BMP; Escape stops", kRecolour, ""}},
    {"D I: the picture, then the recolouring",
     "DI0 Q",
     {"Drawing TORUS.BMP; Escape stops", "", kRecolour, ""}},
    {"G I: the shape menu", "GI0D Q", {kShapes, "", kRecolour, ""}},
    {"G I M: the message", "GI0MHI\r Q", {kShapes, "", kMessage, "", kRecolour, ""}},
    {"G P: the recolouring only", "GP0 Q", {kRecolour, ""}},
    {"D C: the palette chart waits for a key", "DC0XQ", {"Any key: back to the menu", ""}},
};

// The depth image and the pattern the default settings name.
class SampleFolder {
  public:
    SampleFolder() {
        test::WriteDriverFile(folder_);
        folder_.Write("TORUS.BMP", test::SimpleBitmap(32, 16, 5));
        folder_.Write("PT1.BMP", test::SimpleBitmap(16, 8, 9));
    }

  private:
    test::TempFolder folder_;
};

// The program is run several times in one process, so its state is reset first; otherwise a case
// could start from settings the one before it had changed.
int RunWholeProgram() {
    ResetProgramState();
    return RunProgram();
}

TEST(StatusHintTest, EachCommandSaysWhatItWaitsFor) {
    for (const StatusCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Folder and platform are made anew for each case, so pictures written and status lines
        // recorded by one case cannot reach the next.
        SampleFolder folder;
        HeadlessPlatform platform;
        platform.Keys(c.keys);
        EXPECT_EQ(RunWholeProgram(), 0);
        EXPECT_EQ(platform.StatusLines(), c.lines);
    }
}

TEST(StatusHintTest, ThePaletteMapSaysItsKeysAndTheLoopTakesOverAgain) {
    SampleFolder folder;
    HeadlessPlatform platform;
    // P swaps the recolouring line for the palette map's and Q swaps it back, with no empty line
    // between them; the space then ends the recolouring, which clears the line, and the last Q
    // leaves the program.
    platform.Keys("DI0P").TypedAhead('Q').Keys(" Q");
    EXPECT_EQ(RunWholeProgram(), 0);
    EXPECT_EQ(platform.StatusLines(), (Lines{"Drawing TORUS.BMP; Escape stops", "", kRecolour,
                                             kPaletteMap, kRecolour, ""}));
}

}  // namespace
}  // namespace molvex
