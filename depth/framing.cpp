/*
 * Takes the largest scale at which the box fits the free area both ways, then the origin that
 * brings the box's middle to the picture's.
 */
#include "depth/framing.h"

#include <algorithm>
#include <limits>

namespace molvex::depth {

Placement FitCentred(const Box& box, int32_t width, int32_t height) {
    const double margin = kMarginShare * std::min(width, height);
    const double roomX = std::max(width - 2 * margin, 1.0);
    const double roomY = std::max(height - 2 * margin, 1.0);
    const double boxWidth = box.Width(), boxHeight = box.Height();
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    // A 200 x 100 picture has a margin of 5 and room for 190 x 90: a 19 x 18 box could grow 10
    // times across but 5 times up, so the scale is 5.
    double scale = std::min(boxWidth > 0 ? roomX / boxWidth : kUnbounded,
                            boxHeight > 0 ? roomY / boxHeight : kUnbounded);
    if (scale == kUnbounded) scale = 1;
    return {scale, width / 2.0 - scale * (box.left + box.right) / 2,
            height / 2.0 + scale * (box.bottom + box.top) / 2};
}

}  // namespace molvex::depth
