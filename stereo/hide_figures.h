#pragma once
// What a stereogram just made offers the eyes, in figures: its separations, depth
// levels, the share hidden from one eye and the share that decodes back to its own
// separation. A program words them as it likes (molvex-hide's --report).

#include <cstdint>
#include <optional>
#include <string>

#include "image/image.h"
#include "stereo/hide_stereogram.h"
#include "stereo/separation_check.h"

namespace molvex::stereo {

struct HideFigures {
    double far = 0;   // px, the separation of the far plane
    double near = 0;  // px, of the near plane
    int64_t levels = 0;
    std::optional<double> hiddenShare;   // unset: the method does not track it
    std::optional<double> decodedShare;  // unset: decodeProblem says why
    std::string decodeProblem;
    double span = 0;         // px between the largest and smallest separation drawn
    double largestJump = 0;  // px of separation between neighbouring pixels
};

// A constrained stereogram made with keepForMeasuring: takes what it kept, so once
// only. The levels are the oversampled pixels between the far and near separation.
HideFigures MeasureHidden(HiddenStereogram& made, int threads);

// Any picture drawn to the separations rows gives (the classic method's shifts):
// far and near are the largest and smallest of them, the levels the whole pixels
// between. A failure to read rows (an ImageError) becomes decodeProblem, and leaves
// far, near and levels 0 when it came before the span was known.
HideFigures MeasureDrawn(const IntendedRows& rows, const image::RgbImage& picture, int threads);

}  // namespace molvex::stereo
