#include "base/random_palette.h"

namespace molvex {

void JitterComponent(int degree, uint8_t& component, RandomSource& random) {
    const int r = random.Below(2 * degree);
    // The sum is never negative for the degrees the program uses (at most 256); the
    // second modulo keeps larger ones wrapping the same way.
    const int stepped = (component + 256 + degree - r) % 256;
    component = static_cast<uint8_t>((stepped + 256) % 256);
}

Palette RandomPalette(int degree, RandomSource& random) {
    Rgb8 colour;
    colour.r = static_cast<uint8_t>(random.Below(255));
    colour.g = static_cast<uint8_t>(random.Below(255));
    colour.b = static_cast<uint8_t>(random.Below(255));
    Palette palette;
    palette.count = static_cast<int>(palette.colours.size());
    for (Rgb8& entry : palette.colours) {
        switch (random.Below(3)) {
            case 0:
                JitterComponent(degree, colour.r, random);
                break;
            case 1:
                JitterComponent(degree, colour.g, random);
                break;
            default:
                JitterComponent(degree, colour.b, random);
                break;
        }
        entry = colour;
    }
    return palette;
}

}  // namespace molvex
