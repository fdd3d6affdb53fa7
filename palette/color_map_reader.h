#pragma once
// One entry of a colour-map text file, read the same way by every reader: three
// whole numbers, red, green and blue, then the rest of the line.

#include <cstdint>

namespace molvex {

class TextReader;

struct ColorMapEntry {
    uint8_t red = 0, green = 0, blue = 0;
};

// Colour-map values outside a component's range are taken as its nearest end.
uint8_t ClampMapComponent(long long value);

// Reads the next entry; the caller tests for the end of the text first.
ColorMapEntry ReadColorMapEntry(TextReader& map);

}  // namespace molvex
