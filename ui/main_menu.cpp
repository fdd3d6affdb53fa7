/*
 * Draws the main menu, waits for one key, runs that command and returns; repeating this is left to
 * the caller, which learns of a request to quit from a flag in the shared settings. The file
 * commands first ask for a kind of file and then switch on the letter they get back. Nothing is
 * passed from one command to the next except through the settings, so whatever a dialog or prompt
 * changes shows up the next time the menu is drawn.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "bitmap/file_info.h"
#include "bitmap/viewer.h"
#include "engine/hide_pipeline.h"
#include "engine/recolour_loop.h"
#include "generators/generators.h"
#include "palette/palette_chart.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/graph.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

// This is the resting colour: code that switches to another one for a word goes back to it
// afterwards, so plain writes need not set a colour.
constexpr int kLabelColour = 15;
constexpr int kValueColour = 14;
constexpr int kHotKeyColour = 11;
constexpr int kTitleColour = 9;
// The longest marked name fits to the left of this column: "Color Map: " is 11 characters, NUL is
// 3 and the marker 26, which ends at column 40.
constexpr int kSettingsColumn = 42;
// A longer number would push the free-space row past column 80.
constexpr long long kMaxKBytesShown = 999999;

// The marker is asked for with inputs only. For the output, NUL is a valid choice that means no
// file, so nothing needs to be generated.
void WriteNameSetting(const char* label, const std::string& name, bool markMissing) {
    Write(label);
    WriteHighlighted(name);
    if (markMissing && name == kNulName) WriteHighlighted("-->Need to Generate/Change");
}

void WriteFreeSpace() {
    long long kbytes = DiskFree() / 1024;  // truncates toward zero: -1 shows 0
    kbytes = std::min(kbytes, kMaxKBytesShown);
    Write("Free Disk Space: ");
    WriteHighlighted(std::to_string(kbytes));
    Write(" KBytes ");
    // An 8-bit 1024x768 picture takes 786432 bytes, which is 768 KBytes, and its headers and
    // palette add a little over one more. The limit of 800 leaves some room above that; exactly
    // 800 counts as enough.
    if (kbytes < 800) {
        WriteHighlighted("-- You may need more space");
        WriteLn();
    } else {
        WriteLn("-- Sufficient for creating up to 1024x768 images");
    }
}

void DrawMainMenu() {
    ClrScr();
    ShowTitle();
    WriteLn(std::string(76, '-'));
    Write("**(");
    TextColor(kHotKeyColour);
    Write("H");
    TextColor(kLabelColour);
    WriteLn(")ide Input with Current Pattern/Display on Screen/Create Hidden Output**");
    WriteLn();
    WriteLn("FILE OPTIONS                             HIDDEN EFFECT OPTIONS");
    WriteLn("(C)hange File Settings                   (Z)-Scale Multiplier");
    WriteLn("(D)isplay File on Screen                 (R)epeat Scale");
    WriteLn("(I)nfo about File                        (S)ymmetry");
    WriteLn("(G)enerate Standard Files                (T)ype Hide");
    WriteLn("                          (Q)uit Program");
    WriteLn();
    WriteLn("   *When an Image has finished being generated (at the beep)*");
    WriteLn("    (0..8) For Randomized Palette-# indicates degree of randomness");
    WriteLn("    (M) For Color Map Palette     (O) For Original File Palette");
    WriteLn("    (P) Palette Map Display--(U)p (D)own (Q)uit");
    WriteLn();
    WriteLn("CURRENT SETTINGS");

    WriteNameSetting("Input: ", settings.inputName, true);
    // The row numbers are fixed, while the left-hand column simply follows the text above it. The
    // title and menu fill rows 1 to 18, so Input lands on row 19 and Color Map on row 22. A line
    // added or removed above must be matched in all four GotoXY calls, or the two columns drift
    // apart.
    GotoXY(kSettingsColumn, 19);
    Write("Z-Scale Multiplier: ");
    TextColor(kValueColour);
    WriteReal(settings.zScale, 4, 3);
    TextColor(kLabelColour);
    WriteLn();

    WriteNameSetting("Pattern: ", settings.patternName, true);
    GotoXY(kSettingsColumn, 20);
    Write("Repeat Scale: ");
    WriteHighlighted(std::to_string(settings.repeatScale));
    WriteLn();

    WriteNameSetting("Output: ", settings.outputName, false);
    GotoXY(kSettingsColumn, 21);
    Write("Symmetry: ");
    WriteHighlighted(settings.symmetry);
    WriteLn();

    WriteNameSetting("Color Map: ", settings.colorMapName, true);
    GotoXY(kSettingsColumn, 22);
    Write("Type Hide: ");
    WriteHighlighted(settings.hideType);
    WriteLn();

    WriteFreeSpace();
    WriteLn("See the file MOLVEX.DOC for more information");
}

void StartCommandScreen(const char* heading) {
    ClrScr();
    WriteLn(heading);
    WriteLn();
}

void DisplayBitmapAndRecolour(const std::string& name) {
    if (!ShowBitmap(name)) return;  // refused with a message, still in text mode
    // Recolouring needs the picture still on the screen, so graphics mode is closed only after the
    // loop ends.
    RecolourLoop();
    CloseGraph();
}

void RunHide() {
    HideImage(settings.inputName, settings.patternName, settings.outputName);
}

void ChangeFileSetting() {
    StartCommandScreen("Change File Setting:");
    // SelectFileKind returns nothing but I, P, O or C, which is why this switch and the ones like
    // it have no default.
    switch (SelectFileKind()) {
        case 'I':
            PromptInputName();
            break;
        case 'P':
            PromptPatternName();
            break;
        case 'O':
            PromptOutputName();
            break;
        case 'C':
            PromptColorMapName();
            break;
    }
}

// The output file is only offered once a hide has made it in this run; a hide
// into NUL makes none.
void WithOutputFile(void (*use)(const std::string&)) {
    // Both tests are needed: a finished hide may have gone to NUL, and a proper name alone does
    // not show that a hide has been done.
    if (settings.outputReady && settings.outputName != kNulName) {
        use(settings.outputName);
    } else {
        ShowNoOutputNotice();
    }
}

void DisplayFile() {
    StartCommandScreen("Display File On-Screen:");
    switch (SelectFileKind()) {
        case 'I':
            DisplayBitmapAndRecolour(settings.inputName);
            break;
        case 'P':
            DisplayBitmapAndRecolour(settings.patternName);
            break;
        case 'O':
            // The action is passed as a plain function, so displaying and inspecting the output
            // share one check and one notice.
            WithOutputFile(DisplayBitmapAndRecolour);
            break;
        case 'C':
            StartGraphics();
            ShowPaletteChart();
            break;
    }
}

void InfoAboutFile() {
    StartCommandScreen("Information about File:");
    switch (SelectFileKind()) {
        case 'I':
            ShowFileInfo(settings.inputName);
            break;
        case 'P':
            ShowFileInfo(settings.patternName);
            break;
        case 'O':
            WithOutputFile(ShowFileInfo);
            break;
        case 'C':
            ShowColorMapValues();
            break;
    }
}

void GenerateStandardFiles() {
    StartCommandScreen("Generate Standard Files:");
    switch (SelectFileKind()) {
        case 'I':
            GenerateDepthFile();
            break;
        case 'P':
            GeneratePatternFile();
            break;
        case 'O':
            // This runs the same function as the H key, so the two commands cannot differ.
            RunHide();
            break;
        case 'C':
            GenerateColorMap();
            break;
    }
}

}  // namespace

// Ends in the label colour, so the text that follows the title is not drawn in the title's colour.
void ShowTitle() {
    TextColor(kTitleColour);
    WriteLn("MOLVEX v2.0");
    WriteLn("MOLVEX AutoStereogram");
    TextColor(kLabelColour);
}

void WriteHighlighted(const std::string& text) {
    TextColor(kValueColour);
    Write(text);
    TextColor(kLabelColour);
}

void ShowNoOutputNotice() {
    ClrScr();
    WriteLn("Hidden Output File Has Not Been Created Yet!!");
    WriteLn("If you wish to view an already made Hidden.BMP");
    WriteLn("Use the (C)hange (I)nput file command");
    // Waits for a key, whose value is ignored; without it the next drawing of the menu would clear
    // the notice before it could be read.
    ReadCommandKey();
}

void MainMenu() {
    DrawMainMenu();
    const int key = ReadCommandKey();  // a cursor or function key is one key that does nothing
    // 3 is Ctrl-C and 27 is Escape. Neither is a letter, so they are handled before the switch,
    // with the same effect as Q.
    if (key == 3 || key == 27) {
        settings.quitRequested = true;
        return;
    }
    // Folding to upper case lets both cases work. The standard defines toupper only for EOF and
    // values that fit an unsigned char, so the key codes must stay within that range.
    switch (std::toupper(key)) {
        case 'C':
            ChangeFileSetting();
            break;
        case 'D':
            DisplayFile();
            break;
        case 'I':
            InfoAboutFile();
            break;
        case 'G':
            GenerateStandardFiles();
            break;
        case 'H':
            RunHide();
            break;
        case 'Q':
            settings.quitRequested = true;
            break;
        case 'Z':
            EditZScale();
            break;
        case 'R':
            EditRepeatScale();
            break;
        case 'S':
            EditSymmetry();
            break;
        case 'T':
            EditHideType();
            break;
        // An unknown key changes nothing; the function returns just as it does after a command.
        default:
            break;
    }
}

}  // namespace molvex
