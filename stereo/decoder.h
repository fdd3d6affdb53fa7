#pragma once
// Recovering the depth a stereogram hides: each pixel is matched with its partner one
// separation away by a windowed colour difference over the separations in range,
// refined to a fraction of a pixel. The range is found from the picture's own
// horizontal self-similarity unless given.

#include <stdexcept>

#include "image/image.h"

namespace molvex::stereo {

struct DecodeOptions {
    double minSeparation = 0;  // 0: found from the picture
    double maxSeparation = 0;  // 0: found from the picture
    bool crossEyed = false;
    int threads = 0;  // 0: every core
};

struct DecodedDepth {
    double farSeparation = 0;
    double nearSeparation = 0;
    double matchedShare = 0;         // pixels whose best match is clear, 0..1
    image::Image<float> separation;  // px; NaN where no clear match
    image::GreyImage depth;          // white nearest
};

// What the picture holds no answer for, e.g. "no repeating pattern between 20 and
// 400 px"; the caller names the file.
class DecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

DecodedDepth DecodeStereogram(const image::RgbImage& picture, const DecodeOptions& options);

}  // namespace molvex::stereo
