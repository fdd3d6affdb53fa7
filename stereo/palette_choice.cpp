/*
 * Takes the first choice that matches: the pattern's palette unchanged, a random one fixed by seed
 * and digit, or else a colour map file laid over a copy of the pattern's.
 */
#include "stereo/palette_choice.h"

#include "base/random_palette.h"
#include "image/colour_map_file.h"
#include "image/image_error.h"

namespace molvex::stereo {

image::Palette ChosenPalette(const PaletteSetting& setting, uint32_t seed,
                             const image::Palette& pattern) {
    if (setting.choice == PaletteChoice::kPattern) return pattern;
    if (setting.choice == PaletteChoice::kRandom) {
        RandomSource random(seed);
        return RandomPalette(1 << setting.randomDigit, random);
    }
    const ColourMap map = image::ReadColourMapFile(setting.colourMapFile);
    // Bad content comes back from the reader as a flag, so it becomes an exception here, before
    // the map is used.
    if (map.malformed)
        throw image::ImageError(image::MalformedColourMapMessage(setting.colourMapFile));
    // The menu shows all 256 of the pattern's entries before the map goes over them.
    image::Palette shown = pattern;
    shown.count = static_cast<int>(shown.colours.size());
    return MapOver(map, shown);
}

}  // namespace molvex::stereo
