// G then C: a random-walk palette of degree 8, written as "MOLVEX.MAP", made the
// colour map and shown as the chart.

#include "bitmap/bitmap_format.h"
#include "generators/generators.h"
#include "palette/palette_chart.h"
#include "palette/palette_store.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {
constexpr int kColorMapDegree = 8;
}

void GenerateColorMap() {
    StartGraphics();
    settings.colorMapName = "MOLVEX.MAP";
    TextWriter map;
    map.Create(settings.colorMapName);
    RandomizePalette(kColorMapDegree);
    for (const PaletteEntry& entry : screenPalette) {
        map.WriteInt(entry.red);
        map.Write(" ");
        map.WriteInt(entry.green);
        map.Write(" ");
        map.WriteInt(entry.blue);
        map.WriteLn();
    }
    map.Close();

    ShowPaletteChart();  // reads the new map back and leaves graphics mode
    CloseGraph();
}

}  // namespace molvex
