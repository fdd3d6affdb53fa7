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

bool MarkWholePixels(const float* z, int32_t width, int n, const LinkPair* reachOfLevel,
                     int32_t reachPx, int32_t* spans, uint8_t* whole) {
    for (int32_t x = 0; x < width; ++x) {
        const LinkPair reach = reachOfLevel[SeparationTable::Level(z[x])];
        spans[x] = reach.left + reach.right;
    }
    // In points: more than half a pixel.
    const int32_t stepLimit = n / 2;
    const auto stepBefore = [&](int32_t x) {
        return std::abs(spans[x] - spans[x - 1]) > stepLimit;
    };
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max() / 2;
    constexpr uint8_t kNearStep = 1, kFlatToTheLeft = 2;
    // A run of one separation at either end of the row, when longer than two reaches,
    // is flat up to that end: the surface is taken to go on past the picture.
    int32_t firstRunEnd = 0, lastRunStart = width - 1;
    while (firstRunEnd + 1 < width && spans[firstRunEnd + 1] == spans[0]) ++firstRunEnd;
    while (lastRunStart > 0 && spans[lastRunStart - 1] == spans[width - 1]) --lastRunStart;
    const bool flatFromStart = firstRunEnd + 1 > 2 * reachPx;
    const bool flatToEnd = width - lastRunStart > 2 * reachPx;
    // From the left: the nearest step at or before x, and where x's run of one
    // separation begins.
    int32_t lastStep = -kNone, runStart = 0;
    for (int32_t x = 0; x < width; ++x) {
        if (x > 0 && stepBefore(x)) lastStep = x;
        if (x > 0 && spans[x] != spans[x - 1]) runStart = x;
        const bool flatToTheLeft = x - runStart >= reachPx || (runStart == 0 && flatFromStart);
        whole[static_cast<size_t>(x) * n] =
            (x - lastStep < reachPx ? kNearStep : 0) | (flatToTheLeft ? kFlatToTheLeft : 0);
    }
    // From the right: the nearest step after x, and where its run ends.
    bool any = false;
    int32_t nextStep = kNone, runEnd = width - 1;
    for (int32_t x = width - 1; x >= 0; --x) {
        if (x + 1 < width && stepBefore(x + 1)) nextStep = x + 1;
        if (x + 1 < width && spans[x + 1] != spans[x]) runEnd = x;
        const uint8_t left = whole[static_cast<size_t>(x) * n];
        const bool flat = (left & kFlatToTheLeft) &&
                          (runEnd - x >= reachPx || (runEnd == width - 1 && flatToEnd));
        const bool marked = (left & kNearStep) || nextStep - x <= reachPx || flat;
        std::fill_n(whole + static_cast<size_t>(x) * n, n, static_cast<uint8_t>(marked));
        any = any || marked;
    }
    return any;
}

}  // namespace molvex::stereo
