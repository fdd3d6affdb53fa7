#pragma once
// Colour maps: text files of up to 256 entries, each three whole numbers (red, green,
// blue, 0 to 255) followed by the rest of its line, which is skipped. The numbers of
// one entry may be spread over several lines; values outside 0..255 are taken as the
// nearer end.

#include <string_view>
#include <vector>

#include "base/colour.h"

namespace molvex {

struct ColourMap {
    std::vector<Rgb8> entries;  // for palette indices 0, 1, ...: at most 256
    // The text held something that is no number; entries are those before it.
    bool malformed = false;
};

// Reads entries until the text ends, 256 are read or a number is malformed. An entry
// cut short by the end of the text is still read, its missing numbers 0.
ColourMap ReadColourMap(std::string_view text);

// The map's entries over the first ones of palette, the rest left as they are.
Palette MapOver(const ColourMap& map, Palette palette);

}  // namespace molvex
