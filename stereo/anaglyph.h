#pragma once
// A red and cyan anaglyph of two views, for glasses with the red filter over the left
// eye.

#include "image/image.h"

namespace molvex::stereo {

enum class AnaglyphColours {
    // Red from the left view, green and blue from the right: the brightest, with
    // the most colour lost to the wrong eye on strong reds and cyans.
    kPlain,
    // Dubois' least-squares colours for red-cyan filters, worked in linear light:
    // darker, but skin and other mixed colours keep their hue and rivalry is less.
    kDubois,
};

// The views must be the same size (std::invalid_argument otherwise).
image::RgbImage MakeAnaglyph(const image::RgbImage& left, const image::RgbImage& right,
                             AnaglyphColours colours);

}  // namespace molvex::stereo
