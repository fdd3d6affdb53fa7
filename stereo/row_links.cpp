#include "stereo/row_links.h"

#include <algorithm>
#include <limits>

namespace molvex::stereo {

// reach[x] = max(bound[x], z[x]), so that bound[x - 1] = reach[x] - fall and
// reach[x] = max(reach[x + 1] - fall, z[x]). One step at a time, that is a chain of
// dependent steps as long as the row; four at a time, the chain takes one step per
// four pixels, reach[x] = max(reach[x + 4] - 4 fall, what x..x+3 reach themselves),
// and the rest of the work is independent.
float RightSightBounds(const float* z, int32_t count, const SightLines& sight, float* bound) {
    const float fall = sight.LeastSlope();
    float top = 0;
    float reach = -std::numeric_limits<float>::infinity();  // reach[x + 1]
    int32_t x = count - 1;
    for (; x >= 0 && (x + 1) % 4 != 0; --x) {
        bound[x] = reach - fall;
        reach = std::max(reach - fall, z[x]);
        top = std::max(top, z[x]);
    }
    for (; x >= 3; x -= 4) {
        // reach = reach[x + 1]; the block is x - 3 .. x.
        const float z0 = z[x], z1 = z[x - 1], z2 = z[x - 2], z3 = z[x - 3];
        const float r0 = std::max(reach - fall, z0);
        const float r1 = std::max({reach - 2 * fall, z0 - fall, z1});
        const float r2 = std::max({reach - 3 * fall, z0 - 2 * fall, z1 - fall, z2});
        const float own = std::max({z0 - 3 * fall, z1 - 2 * fall, z2 - fall, z3});
        bound[x] = reach - fall;
        bound[x - 1] = r0 - fall;
        bound[x - 2] = r1 - fall;
        bound[x - 3] = r2 - fall;
        reach = std::max(reach - 4 * fall, own);
        top = std::max({top, z0, z1, z2, z3});
    }
    return top;
}

void BlockTops(const float* z, int32_t count, float* tops) {
    const int32_t whole = count >> kBlockShift;
    for (int32_t block = 0; block < whole; ++block) {
        const float* points = z + (block << kBlockShift);
        float top = points[0];
        for (int32_t k = 1; k < kBlockPoints; ++k) top = std::max(top, points[k]);
        tops[block] = top;
    }
    if ((whole << kBlockShift) < count) {
        float top = z[whole << kBlockShift];
        for (int32_t x = (whole << kBlockShift) + 1; x < count; ++x) top = std::max(top, z[x]);
        tops[whole] = top;
    }
}

bool SeenByEye(const float* z, const float* blockTops, int32_t count, int32_t x, int side,
               const SightLines& sight, float rowTop) {
    const float depth = z[x];
    const float slope = sight.Slope(depth);
    const int32_t last = side < 0 ? x : count - 1 - x;
    for (int32_t t = 1; t <= last;) {
        const float line = depth + slope * static_cast<float>(t);
        if (line >= rowTop) return true;
        const int32_t at = x + side * t;
        const int32_t block = at >> kBlockShift;
        if (blockTops[block] <= line) {
            // The line only rises from here, so nothing else in the block reaches it.
            const int32_t blockEdge =
                side < 0 ? block << kBlockShift : (block << kBlockShift) + kBlockPoints - 1;
            t += side * (blockEdge - at) + 1;
            continue;
        }
        if (z[at] > line) return false;
        ++t;
    }
    return true;
}

}  // namespace molvex::stereo
