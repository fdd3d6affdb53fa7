/*
 * Keeps the palette on display and replaces it as keys arrive, with the pattern's own palette held
 * unchanged beside it for going back to. The random palettes share one generator, seeded once at
 * construction, and no key reseeds it.
 */
#include "stereo/recolouring.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/colour_map.h"
#include "base/random_palette.h"
#include "image/colour_map_file.h"
#include "image/image_error.h"

namespace molvex::stereo {

namespace {

// The display takes every entry of the pattern's palette, black past its count.
image::Palette AllEntries(image::Palette palette) {
    palette.count = static_cast<int>(palette.colours.size());
    return palette;
}

}  // namespace

Recolouring::Recolouring(const image::Palette& pattern, std::string colourMap, uint32_t seed)
    : pattern_(pattern),
      colourMap_(std::move(colourMap)),
      random_(seed),
      shown_(AllEntries(pattern)) {}

bool Recolouring::Recolour(int key) {
    // The shift is 32, so 'm' (109) becomes 'M' (77); digits lie below 'a' and pass unchanged.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key >= '0' && key <= '8') {
        // '0' asks for 1 << 0 = 1 and '8' for 256.
        shown_ = RandomPalette(1 << (key - '0'), random_);
    } else if (key == 'M') {
        ColourMap map;
        try {
            map = image::ReadColourMapFile(colourMap_);
        } catch (const image::ImageError&) {
            return false;
        }
        // Built on the colours now shown, not on the pattern's. A malformed map still replaces
        // them before false is returned, so false alone does not mean an unchanged display.
        shown_ = MapOver(map, shown_);
        return !map.malformed;
    } else if (key == 'O') {
        shown_ = AllEntries(pattern_);
    }
    return true;
}

image::Palette Recolouring::Colours() const {
    image::Palette colours;
    colours.count = pattern_.count;
    std::copy_n(shown_.colours.begin(), colours.count, colours.colours.begin());
    return colours;
}

bool ColourMapReadable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace molvex::stereo
