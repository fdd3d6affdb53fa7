// The C command's file choice and the four name prompts with their listings.

#include <string>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

// Four fields of 20 columns fill the 80-column console, which then wraps.
constexpr size_t kListingNameWidth = 14;
constexpr const char* kListingGap = "      ";

int UpperKey(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

std::string RightAligned(const std::string& text, size_t width) {
    if (text.size() >= width) return text;
    return std::string(width - text.size(), ' ') + text;
}

// Shows the current name, asks for a new one and takes the default for an empty
// line. Only the first 12 characters of what was typed are kept.
std::string AskForName(const char* currentLabel, const std::string& current, const char* prompt,
                       const char* defaultName) {
    Write(currentLabel);
    WriteLn(current);
    Write(prompt);
    const std::string typed = LimitFileName(ReadLine());
    return typed.empty() ? std::string(defaultName) : typed;
}

}  // namespace

char SelectFileKind() {
    WriteLn("Select a file:");
    WriteLn("--------------");
    WriteLn("(I)nput");
    WriteLn("(P)attern");
    WriteLn("(O)utput");
    WriteLn("(C)olor Map");
    // There is no way out but a choice; a cursor or function key reads as 0.
    for (;;) {
        const int key = UpperKey(ReadCommandKey());
        if (key == 'I' || key == 'P' || key == 'O' || key == 'C') return static_cast<char>(key);
    }
}

void ListFiles(const std::string& pattern) {
    ClrScr();
    WriteLn("File(s) Available:");
    for (const std::string& name : FindFiles(pattern)) {
        Write(RightAligned(name, kListingNameWidth));
        Write(kListingGap);
    }
    WriteLn();
    WriteLn("Be sure to type the entire filename (e.g. MOLVEX.BMP)");
    WriteLn("Standard files can be made with the (G)enerate feature in Main Menu");
    WriteLn();
}

void PromptInputName() {
    ListFiles("*.BMP");
    settings.inputName = AskForName("Current Input: ", settings.inputName,
                                    "Input BMP Filename (Default is MOLVEX.BMP): ", "MOLVEX.BMP");
    ResolveFileName(settings.inputName);
}

void PromptPatternName() {
    ListFiles("PT*.BMP");
    settings.patternName =
        AskForName("Current Pattern: ", settings.patternName,
                   "Input Pattern Filename (Default is RURADIZU.BMP): ", "RURADIZU.BMP");
    ResolveFileName(settings.patternName);
    // A missing pattern leaves the repeat settings of the last one in force.
    if (settings.patternName != kNulName) ReadPatternWidth();
}

void PromptOutputName() {
    ClrScr();
    WriteLn("Filename NUL cancels Output File Creation -- Screen still Visible");
    // The output need not exist yet, so the name is kept as typed.
    settings.outputName = AskForName("Current Output: ", settings.outputName,
                                     "Output Filename (Default is HIDDEN.BMP): ", "HIDDEN.BMP");
}

void PromptColorMapName() {
    ListFiles("*.MAP");
    settings.colorMapName =
        AskForName("Current Color Map: ", settings.colorMapName,
                   "Color Map Filename (Default is MOLVEX.MAP): ", "MOLVEX.MAP");
    ResolveFileName(settings.colorMapName);
}

}  // namespace molvex
