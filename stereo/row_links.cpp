#include "stereo/row_links.h"

#include <algorithm>
#include <limits>

namespace molvex::stereo {

float RightSightBounds(const float* z, int32_t count, const SightLines& sight, float* bound) {
    const float fall = sight.LeastSlope();
    float top = 0;
    float reach = -std::numeric_limits<float>::infinity();
    for (int32_t x = count - 1; x >= 0; --x) {
        bound[x] = reach;
        reach = std::max(reach, z[x]) - fall;
        top = std::max(top, z[x]);
    }
    return top;
}

LeftSightBound::LeftSightBound(const SightLines& sight)
    : fall_(sight.LeastSlope()), reach_(-std::numeric_limits<float>::infinity()) {}

bool SeenByBothEyes(const float* z, int32_t count, int32_t x, const SightLines& sight,
                    float rowTop) {
    const float depth = z[x];
    const float slope = sight.Slope(depth);
    const int32_t last = std::max(x, count - 1 - x);
    for (int32_t t = 1; t <= last; ++t) {
        const float line = depth + slope * static_cast<float>(t);
        if (line >= rowTop) return true;
        if (x - t >= 0 && z[x - t] > line) return false;
        if (x + t < count && z[x + t] > line) return false;
    }
    return true;
}

}  // namespace molvex::stereo
