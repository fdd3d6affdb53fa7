/*
 * Turns the palette choice into actual colours, with anything but the pattern's own or a random
 * palette taken as a colour map file. A map that throws on reading and one that reads as malformed
 * both end in Fail.
 */
#include "tools/molvex_hide/palette_choice.h"

#include "base/random_palette.h"
#include "image/colour_map_file.h"
#include "image/image_error.h"
#include "tools/common/failure.h"

namespace molvex::cli {

image::Palette ChosenPalette(const HideOptions& options, uint32_t seed,
                             const image::Palette& pattern) {
    if (options.palette == PaletteChoice::kPattern) return pattern;
    if (options.palette == PaletteChoice::kRandom) {
        RandomSource random(seed);
        // The digit is a power of two: 3 asks for 8 colours, 8 for 256.
        return RandomPalette(1 << options.randomDigit, random);
    }
    ColourMap map;
    try {
        map = image::ReadColourMapFile(options.colourMapFile);
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
    if (map.malformed) Fail(image::MalformedColourMapMessage(options.colourMapFile));
    // The menu shows all 256 of the pattern's entries before the map goes over them.
    image::Palette shown = pattern;
    // Entries past the pattern's own count become part of the palette too.
    shown.count = static_cast<int>(shown.colours.size());
    return MapOver(map, shown);
}

}  // namespace molvex::cli
