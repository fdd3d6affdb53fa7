#include "engine/recolour_loop.h"

#include <string>

#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "platform/status.h"

namespace molvex {

namespace {

constexpr int kSolidFill = 1;
constexpr int kWalkDegree = 100;
// The walk steps about 100 times a second: fast enough to look alive, slow
// enough to watch, and the processor is left alone in between.
constexpr int kWalkCycleMs = 10;
constexpr char kFullBlock = static_cast<char>(219);

int UpperKey(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// The colour being walked through random shades, kept for one call of the loop.
struct WalkedColour {
    bool started = false;
    uint8_t red = 0, green = 0, blue = 0;
};

// 32 columns by 8 rows of bars, colour 32 * row + column, over the top eighth.
void DrawPaletteGrid() {
    const int barWidth = (GetMaxX() + 1) / 32;
    const int barHeight = (GetMaxY() + 1) / 64;
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 8; ++j) {
            SetFillStyle(kSolidFill, 32 * j + i);
            Bar(i * barWidth, j * barHeight, (i + 1) * barWidth, (j + 1) * barHeight);
        }
    }
}

void StepWalkedColour(WalkedColour& colour) {
    switch (Random(3) + 1) {
        case 1:
            JitterComponent(kWalkDegree, colour.red);
            break;
        case 2:
            JitterComponent(kWalkDegree, colour.green);
            break;
        default:
            JitterComponent(kWalkDegree, colour.blue);
            break;
    }
}

// Walks one colour index at a time through random shades until Q; U and D move
// to the next and previous index. Only the display changes: screenPalette keeps
// the colours last chosen by the other keys.
void RunPaletteMap(WalkedColour& colour) {
    ShowStatus(kPaletteMapHint);
    DrawPaletteGrid();
    if (!colour.started) {
        const PaletteEntry& first = screenPalette[0];
        colour = WalkedColour{true, first.red, first.green, first.blue};
    }
    const std::string swatch(3, kFullBlock);
    int index = 0;
    bool stop = false;
    while (!stop) {
        if (KeyPressed()) {
            switch (UpperKey(ReadCommandKey())) {
                case 'U':
                    index = (index + 1) % 256;
                    break;
                case 'D':
                    index = (index + 255) % 256;
                    break;
                case 'Q':
                    stop = true;  // this cycle still completes
                    break;
                default:
                    break;
            }
        }
        StepWalkedColour(colour);
        SetRGBPalette(index, colour.red / 4, colour.green / 4, colour.blue / 4);
        SetColor((index + 127) % 256);
        OutTextXY(0, GetMaxY() / 2, swatch);
        SetColor(index);
        OutTextXY(0, GetMaxY() / 2, std::to_string(index));
        Delay(kWalkCycleMs);
    }
}

}  // namespace

void Beep() {
    Sound(1000);
    Delay(100);
    NoSound();
}

void RecolourLoop() {
    // A picture saved without a palette key keeps the colours it was shown in, not
    // those of some earlier palette; the walk's changes never count.
    const ShownPalette shownAtStart = ShownColours();
    bool paletteChosen = false;
    WalkedColour walked;
    ShowStatus(kRecolourHint);
    Beep();
    bool done = false;
    while (!done) {
        // An extended key reads as 0 and ends the loop; its scan code is dropped so
        // that it never reaches the menu as a command letter.
        const int key = UpperKey(ReadCommandKey());
        if (key >= '0' && key <= '8') {
            RandomizePalette(1 << (key - '0'));
            paletteChosen = true;
        } else if (key == 'M') {
            LoadColorMap();
            paletteChosen = true;
        } else if (key == 'O') {
            ApplyFilePalette();
            paletteChosen = true;
        } else if (key == 'P') {
            RunPaletteMap(walked);
            ShowStatus(kRecolourHint);
        } else {
            done = true;
        }
        Beep();
    }
    ShowStatus("");
    if (!paletteChosen) KeepShownColours(shownAtStart);
}

}  // namespace molvex
