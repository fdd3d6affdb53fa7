#include "bitmap/palette_colours.h"

namespace molvex {

Palette ColoursOf(const PaletteTable& table) {
    Palette palette;
    palette.count = static_cast<int>(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        palette.colours[i] = Rgb8{table[i].red, table[i].green, table[i].blue};
    }
    return palette;
}

PaletteTable EntriesOf(const Palette& palette) {
    PaletteTable table;
    for (size_t i = 0; i < table.size(); ++i) {
        const Rgb8 colour = palette.colours[i];
        table[i] =
            PaletteEntry{.blue = colour.b, .green = colour.g, .red = colour.r, .reserved = 0};
    }
    return table;
}

}  // namespace molvex
