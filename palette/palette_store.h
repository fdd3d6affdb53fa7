#pragma once
// The two palette tables and every operation that changes the display's palette.

#include <array>
#include <cstdint>

#include "bitmap/bitmap_format.h"
#include "platform/services.h"

namespace molvex {

extern PaletteTable filePalette;    // the palette of the last bitmap read
extern PaletteTable screenPalette;  // what was last given to the display, 8-bit

void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
// Display and screenPalette together.
void SetDisplayColour(int index, uint8_t red, uint8_t green, uint8_t blue);
void ApplyFilePalette();
// The display's 256 colours, as a palette a file can keep.
using ShownPalette = std::array<Rgb6, 256>;
ShownPalette ShownColours();
// screenPalette takes the colours shown: an entry keeps its 8 bits where they are
// what the display shows, and otherwise gets the display's 6 bits widened as the
// window widens them.
void KeepShownColours(const ShownPalette& shown);
void LoadColorMap();
void JitterComponent(int degree, uint8_t& component);
void RandomizePalette(int degree);

}  // namespace molvex
