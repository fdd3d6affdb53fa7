#pragma once
// Recovering the depth a stereogram hides: each pixel is matched with its partner one
// separation away by a windowed colour difference over the separations in range,
// refined to a fraction of a pixel. The range is found from the picture's own
// horizontal self-similarity unless given.

#include <stdexcept>

#include "image/image.h"
#include "stereo/stereogram_rows.h"

namespace molvex::stereo {

// A pixel's separation is that of the pair of partners it lies midway between, so
// that the depth lands where the point itself is in the picture.
struct DecodeOptions {
    // Bounds of the search; the one given is also that end of the depth range. With
    // both, the range is taken as given.
    double minSeparation = 0;  // 0: found from the picture
    double maxSeparation = 0;  // 0: found from the picture
    // Wall-eyed, near points have the smaller separation; crossed eyes meet in front
    // of the picture, so there near points have the larger one.
    bool crossEyed = false;
    int threads = 0;  // 0: every core
    // The bytes of rows and separations the decoder may hold besides the depth
    // picture (0: 64 MB); past it the picture is matched in chunks of rows, twice.
    int64_t workingBytes = 0;
};

struct DecodedDepth {
    // The separations of the far and near ends, black and white in depth: wall-eyed
    // the far one is the larger, cross-eyed the smaller.
    double farSeparation = 0;
    double nearSeparation = 0;
    // Of the pixels whose partners fit in the picture at every separation searched,
    // the share whose best match is clear, 0..1.
    double matchedShare = 0;
    // px; NaN where no clear match. Empty when decoded from rows and larger than the
    // working bytes.
    image::Image<float> separation;
    // White nearest, straight in separation from far to near; pixels without a
    // match filled along their row from the matches either side.
    image::GreyImage depth;
};

// What the picture holds no answer for, e.g. "no repeating pattern between 20 and
// 400 px"; the caller names the file.
class DecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws DecodeError when no repeat is found in the range searched, or too few pixels
// match clearly at the one found; the picture is only read.
DecodedDepth DecodeStereogram(const image::RgbImage& picture, const DecodeOptions& options);
// The same, reading the picture's rows as often as needed and holding no more of it
// than the working bytes allow: the depth picture and a working set of about
// width x (span + rows per chunk) x threads.
DecodedDepth DecodeStereogram(StereogramRows& rows, const DecodeOptions& options);

}  // namespace molvex::stereo
