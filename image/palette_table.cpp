/*
 * Copies entries by field name, so their stored order does not matter, and drops the reserved
 * byte.
 */
#include "image/palette_table.h"

namespace molvex::image {

Palette FromPaletteTable(const PaletteTable& table) {
    Palette palette;
    for (size_t i = 0; i < table.size(); ++i) {
        palette.colours[i] = Rgb8{table[i].red, table[i].green, table[i].blue};
    }
    palette.count = static_cast<int>(table.size());
    return palette;
}

}  // namespace molvex::image
