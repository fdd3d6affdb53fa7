// The four effect dialogs: depth multiplier, repeat width, symmetry, hide type.

#include <string>

#include "platform/console.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr double kMaxZScale = 2;
constexpr long long kMinRepeatScale = 30;

int UpperKey(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

}  // namespace

void EditZScale() {
    ClrScr();
    WriteLn("The Z-Scale Multiplier controls the apparent depth or 3D-ness of the picture");
    WriteLn("It is used to enhance the quality of the hidden image");
    WriteLn("Too much depth distorts the screen, too little makes images hard to see");
    WriteLn();
    WriteLn("A setting of 2 gives maximum allowable depth");
    WriteLn("  1 is the original depth of the file");
    WriteLn("  0 makes everything flat");
    WriteLn();
    Write("Current Z-Scale Setting: ");
    WriteReal(settings.zScale, 4, 3);
    WriteLn();
    WriteLn();
    Write("Set Z-Scale (0..2): ");
    // Stored in the setting's own real format first, so a value beyond that format
    // saturates and is then clamped like any other.
    settings.zScale = ToReal48(ReadReal());
    if (!(settings.zScale >= 0)) settings.zScale = 0;
    if (settings.zScale > kMaxZScale) settings.zScale = kMaxZScale;
}

void EditRepeatScale() {
    ClrScr();
    WriteLn("The Repeat Scale Factor controls the apparent distance of the picture");
    WriteLn("A large setting gives maximum distance, small brings it closer");
    WriteLn();
    Write("Current Repeat Scale Setting: ");
    WriteInt(settings.repeatScale);
    WriteLn();
    WriteLn();
    Write("Set Repeat Scale (30..");
    WriteInt(settings.maxRepeat);
    Write("): ");
    // Clamped before it is narrowed, so a number too big for the setting is clamped
    // like any other. The upper bound comes last: below 30 it wins.
    long long typed = ReadInteger();
    if (typed < kMinRepeatScale) typed = kMinRepeatScale;
    if (typed > settings.maxRepeat) typed = settings.maxRepeat;
    settings.repeatScale = ClampToInt16(typed);
}

void EditSymmetry() {
    ClrScr();
    Write("Current Symmetry Setting: ");
    WriteLn(settings.symmetry);
    WriteLn();
    WriteLn("Possible Algorithms:");
    WriteLn("(L)eft To Right");
    WriteLn("(S)ymmetric");
    WriteLn("(R)ight To Left");
    WriteLn();
    Write("Set New Algorithm (Default is LTR): ");
    switch (UpperKey(ReadCommandKey())) {
        case 'S':
            settings.symmetry = "SYMM";
            break;
        case 'R':
            settings.symmetry = "RTL";
            break;
        default:
            settings.symmetry = "LTR";
            break;
    }
}

void EditHideType() {
    ClrScr();
    Write("Current Type of Hide Setting: ");
    WriteLn(settings.hideType);
    WriteLn();
    WriteLn("(N)ormal");
    WriteLn("(I)nverted");
    WriteLn();
    Write("Set New Type of Hide (Default is Normal): ");
    settings.hideType = UpperKey(ReadCommandKey()) == 'I' ? "INVERT" : "NORMAL";
}

}  // namespace molvex
