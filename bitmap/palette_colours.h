#pragma once
// The bitmap files' palette entries (blue, green, red, reserved) as colours, and back.

#include "base/colour.h"
#include "bitmap/bitmap_format.h"

namespace molvex {

// All 256 entries (count 256); the reserved bytes are dropped.
Palette ColoursOf(const PaletteTable& table);
// The first 256 colours as entries, their reserved bytes 0.
PaletteTable EntriesOf(const Palette& palette);

}  // namespace molvex
