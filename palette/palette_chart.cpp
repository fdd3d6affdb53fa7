// D then C (and the end of G then C): the colour map as a 16 x 16 chart of solid
// cells, labelled with each entry's number and colours where the screen has room.

#include "palette/palette_chart.h"

#include <string>

#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/status.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr int kGridSize = 16;
constexpr int kSolidFill = 1;
constexpr int kLabelLineHeight = 8;

// Labels are drawn in the entry half a palette away, so they stand out from the cell.
int LabelColour(int entry) {
    return (entry + 127) % 256;
}

// One component's label, such as "R255".
std::string ComponentLabel(char letter, int value) {
    std::string label(1, letter);
    label += std::to_string(value);
    return label;
}

void DrawCellLabels(int x, int y, int entry) {
    const PaletteEntry& colour = screenPalette[entry];
    OutTextXY(x, y, std::to_string(entry));
    OutTextXY(x, y + kLabelLineHeight, ComponentLabel('R', colour.red));
    OutTextXY(x, y + 2 * kLabelLineHeight, ComponentLabel('G', colour.green));
    OutTextXY(x, y + 3 * kLabelLineHeight, ComponentLabel('B', colour.blue));
}

}  // namespace

void ShowPaletteChart() {
    const int cellWidth = (GetMaxX() + 1) / kGridSize;
    const int cellHeight = (GetMaxY() + 1) / kGridSize;

    // Seen only while the map is read: the cells cover it.
    SetTextJustify(1, 1);
    OutTextXY(GetMaxX() / 2, GetMaxY() / 2, "Getting the Palette: " + settings.colorMapName);
    SetTextJustify(0, 2);
    LoadColorMap();

    // Column by column, each from the top: a cell covers whatever of its upper
    // neighbour's labels reaches into it.
    const bool labelled = settings.videoMode > 0;  // 320 x 200 cells are too small
    for (int i = 0; i < kGridSize; ++i) {
        for (int j = 0; j < kGridSize; ++j) {
            const int entry = kGridSize * j + i;
            SetFillStyle(kSolidFill, entry);
            Bar(i * cellWidth, j * cellHeight, (i + 1) * cellWidth, (j + 1) * cellHeight);
            SetColor(LabelColour(entry));
            if (labelled) DrawCellLabels(i * cellWidth, j * cellHeight, entry);
        }
    }

    // The key is only a signal; a cursor key's second code must not become a command.
    ShowStatus(kAnyKeyBack);
    ReadCommandKey();
    ShowStatus("");
    CloseGraph();
}

}  // namespace molvex
