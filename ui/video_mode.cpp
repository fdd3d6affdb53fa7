/*
 * Proposes a video mode from the current picture's size, lets the user change it, and starts
 * graphics with the result. StartGraphics registers SelectVideoMode as the driver's detection
 * callback, so the menu belongs to graphics start. The size comes from currentHeader, which must
 * be filled beforehand for the proposal to fit the picture.
 */
#include <string>

#include "bitmap/bitmap_format.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

int16_t DefaultModeFor(int32_t width, int32_t height) {
    struct SizeTest {
        int32_t maxWidth, maxHeight;
        int16_t mode;
    };
    constexpr SizeTest kTests[] = {{1280, 1024, 6}, {1024, 768, 4}, {800, 600, 3}, {640, 480, 2},
                                   {640, 400, 1},   {640, 350, 5},  {320, 200, 0}};
    // A picture too large for every entry, such as 1300x1000, keeps this 0.
    int16_t mode = 0;
    for (const auto& test : kTests) {
        // There is no early exit: 700x500 passes the first three tests, setting 6, then 4, then 3.
        if (width <= test.maxWidth && height <= test.maxHeight) mode = test.mode;
    }
    return mode;
}

int SelectVideoMode() {
    ClrScr();
    const int hardwareClass = DetectGraph();
    Write("Detected Driver: ");
    WriteInt(hardwareClass);

    const BitmapInfoHeader& info = currentHeader.info;
    settings.videoMode = DefaultModeFor(info.biWidth, info.biHeight);

    if (hardwareClass == kHardwareMcga) {
        WriteLn(" MCGA  --  OK");
    } else if (hardwareClass == kHardwareVga) {
        WriteLn(" VGA  --  OK");
    } else {
        WriteLn(" Detected Video Hardware may not be compatible with SVGA Driver");
        WriteLn("You may want to <Control-Break> now!  Continue at your own risk!");
        // On other hardware the size-based proposal gives way to 320x200.
        settings.videoMode = 0;
    }
    WriteLn();
    WriteLn("Mode Selected will be Size for Generated files");
    Write("Current Picture Size: ");
    WriteInt(info.biWidth);
    Write("x");
    WriteInt(info.biHeight);
    Write("x");
    WriteLn(std::to_string(ColourCount(info.biBitCount)));
    WriteLn("Select Video Mode:");
    WriteLn("(0)   320x200x256");
    WriteLn("(1)   640x400x256");
    WriteLn("(2)   640x480x256");
    WriteLn("(3)   800x600x256");
    WriteLn("(4)  1024x768x256");
    WriteLn("(5)   640x350x256");
    WriteLn("(6) 1280x1024x256");
    Write("Default is (");
    WriteInt(settings.videoMode);
    Write(")>");

    const int key = ReadCommandKey();
    // Any other key keeps the proposed default.
    if (key >= '0' && key <= '6') settings.videoMode = static_cast<int16_t>(key - '0');
    return settings.videoMode;
}

void StartGraphics() {
    InstallUserDriver("SVGA256", SelectVideoMode);
    // Driver 0 is BGI's DETECT, which makes InitGraph consult the installed callback.
    int driver = 0;
    int mode = 0;
    InitGraph(driver, mode, "");
}

}  // namespace molvex
