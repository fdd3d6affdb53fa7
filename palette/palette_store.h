#pragma once
// The two palette tables and every operation that changes the display's palette.

#include <cstdint>

#include "bitmap/bitmap_format.h"

namespace molvex {

extern PaletteTable filePalette;    // the palette of the last bitmap read
extern PaletteTable screenPalette;  // what was last given to the display, 8-bit

void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
// Display and screenPalette together.
void SetDisplayColour(int index, uint8_t red, uint8_t green, uint8_t blue);
void ApplyFilePalette();
void LoadColorMap();
void JitterComponent(int degree, uint8_t& component);
void RandomizePalette(int degree);

}  // namespace molvex
