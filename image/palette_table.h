#pragma once
// The program's palette table (blue, green, red, reserved per entry, as bitmaps
// hold it) as a toolkit palette of all 256 colours.

#include "bitmap/bitmap_format.h"
#include "image/image.h"

namespace molvex::image {

Palette FromPaletteTable(const PaletteTable& table);

}  // namespace molvex::image
