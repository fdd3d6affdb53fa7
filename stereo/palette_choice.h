#pragma once
// The colours a stereogram is drawn in, chosen as the menu's recolouring keys choose
// them (O, 0..8 and M) and worked out by the same palette computations, so that a
// seed gives a picture made outside the menu the palette the menu gives.

#include <cstdint>
#include <string>

#include "image/image.h"

namespace molvex::stereo {

enum class PaletteChoice { kPattern, kRandom, kColourMap };

struct PaletteSetting {
    PaletteChoice choice = PaletteChoice::kPattern;
    int randomDigit = 0;        // the key 0..8 of a random palette: 2^digit colours
    std::string colourMapFile;  // the colour map's file
};

// The pattern's own palette, a random one drawn from seed, or the colour map's
// entries over all 256 of the pattern's (a map of fewer than 256 colours leaves the
// rest as they were). Throws ImageError when the colour map cannot be read or holds
// something that is no number.
image::Palette ChosenPalette(const PaletteSetting& setting, uint32_t seed,
                             const image::Palette& pattern);

}  // namespace molvex::stereo
