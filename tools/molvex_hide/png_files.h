#pragma once
// The 8-bit palette PNG an output ending in ".png" is written as, through libpng.
// (PNG inputs are read by the toolkit's picture reader.)

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "bitmap/bitmap_format.h"
#include "tools/molvex_hide/indexed_bitmap.h"

namespace molvex::cli {

// Writes an 8-bit palette PNG of width x height pixels to path; rowAt fills the row
// of picture row y (0 at the top, asked top row first).
void WritePalettePng(const std::string& path, int32_t width, int32_t height,
                     const PaletteTable& palette, Resolution resolution,
                     const std::function<void(int32_t y, uint8_t* row)>& rowAt);

}  // namespace molvex::cli
