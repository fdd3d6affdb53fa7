#pragma once
// The program's own 8x8 font, shared by the menu's graphics text and the toolkit's
// scrolling-text scene.

#include <array>
#include <cstdint>

namespace molvex {

// Row bitmaps of one glyph, top row first, bit 7 the leftmost pixel.
using Glyph8x8 = std::array<uint8_t, 8>;

// The glyph of a character code; codes without a glyph are blank.
const Glyph8x8& GlyphFor(unsigned char code);

}  // namespace molvex
