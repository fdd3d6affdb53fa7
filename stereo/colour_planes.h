#pragma once
// A picture as three planes of 8-bit samples, so that the colour difference between
// two pixels of a row runs over contiguous bytes and vectorises.

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace molvex::stereo {

struct ColourPlanes {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> red, green, blue;

    const uint8_t* Red(int32_t y) const { return red.data() + static_cast<size_t>(y) * width; }
    const uint8_t* Green(int32_t y) const { return green.data() + static_cast<size_t>(y) * width; }
    const uint8_t* Blue(int32_t y) const { return blue.data() + static_cast<size_t>(y) * width; }
};

// Rows are split on `threads` threads (0: every core).
ColourPlanes SplitPlanes(const image::RgbImage& picture, int threads = 0);

}  // namespace molvex::stereo
