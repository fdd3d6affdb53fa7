/*
 * Turns a palette table into colours field by field, since the stored order puts blue first.
 */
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

}  // namespace molvex
