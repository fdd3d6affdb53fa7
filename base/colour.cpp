/*
 * Fills every palette slot with its own index as all three components; 255, the last, still fits a
 * byte.
 */
#include "base/colour.h"

namespace molvex {

Palette GreyRamp() {
    Palette ramp;
    ramp.count = static_cast<int>(ramp.colours.size());
    for (int i = 0; i < ramp.count; ++i) {
        const auto level = static_cast<uint8_t>(i);
        ramp.colours[static_cast<size_t>(i)] = Rgb8{level, level, level};
    }
    return ramp;
}

}  // namespace molvex
