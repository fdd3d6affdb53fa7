#include "stereo/oversampled_row.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace molvex::stereo {

void InterpolateWideDepth(const float* z, int32_t width, int n, float* wide) {
    for (int k = 0; k < n; ++k) {
        const float offset = (static_cast<float>(k) + 0.5f) / static_cast<float>(n) - 0.5f;
        if (offset < 0) {
            wide[k] = z[0];
            for (int32_t x = 1; x < width; ++x)
                wide[x * n + k] = z[x] + (-offset) * (z[x - 1] - z[x]);
        } else {
            for (int32_t x = 0; x + 1 < width; ++x)
                wide[x * n + k] = z[x] + offset * (z[x + 1] - z[x]);
            wide[(width - 1) * n + k] = z[width - 1];
        }
    }
}

bool MarkWholePixels(const float* z, int32_t width, int n, const LinkReach* wholeOfLevel,
                     int32_t reachPx, uint8_t* whole) {
    const auto spanAt = [&](int32_t x) {
        const LinkReach reach = wholeOfLevel[SeparationTable::Level(z[x])];
        return reach.left + reach.right;
    };
    // The pixel at x is marked when a step between two pixels lies within reachPx of
    // it: the nearest step at or before it, and the nearest after it.
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max() / 2;
    bool any = false;
    int32_t lastStep = -kNone;
    for (int32_t x = 0; x < width; ++x) {
        if (x > 0 && std::abs(spanAt(x) - spanAt(x - 1)) > n) lastStep = x;
        whole[static_cast<size_t>(x) * n] = x - lastStep < reachPx;
    }
    int32_t nextStep = kNone;
    for (int32_t x = width - 1; x >= 0; --x) {
        if (x + 1 < width && std::abs(spanAt(x + 1) - spanAt(x)) > n) nextStep = x + 1;
        const bool marked = whole[static_cast<size_t>(x) * n] || nextStep - x <= reachPx;
        std::fill_n(whole + static_cast<size_t>(x) * n, n, static_cast<uint8_t>(marked));
        any = any || marked;
    }
    return any;
}

}  // namespace molvex::stereo
