#pragma once
// Random-dot patterns: N colours of a fixed, pleasant palette (black and white for
// two), each pixel drawn from a seeded generator, so the same seed gives the same
// dots everywhere.

#include <cstdint>

#include "image/image.h"

namespace molvex::stereo {

// width x height dots in 2 to 256 colours (palette.count == colours), no resolution.
// The same arguments give the same picture on every machine. Throws
// std::invalid_argument for another count of colours or a negative size.
image::IndexedImage RandomDots(int colours, int32_t width, int32_t height, uint32_t seed);

}  // namespace molvex::stereo
