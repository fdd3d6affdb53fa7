#pragma once
// The bitmap files' palette entries (blue, green, red, reserved) as colours.

#include "base/colour.h"
#include "bitmap/bitmap_format.h"

namespace molvex {

// All 256 entries (count 256); the reserved bytes are dropped.
Palette ColoursOf(const PaletteTable& table);

}  // namespace molvex
