/*
 * Finds the columns where depth jumps between rows near a given one and marks all points of those
 * pixels. Each column keeps one bit for each pair of neighbouring rows in the window. A row that
 * follows the last adds one pair; any other rebuilds the window.
 */
#include "stereo/steps_across_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>

namespace molvex::stereo {

bool StepsAcrossRows::Mark(int32_t y, const float* z, int32_t width, int32_t rowsAround, int n,
                           const LinkPair* reachOfLevel, uint8_t* whole) {
    // At 16 rows around, the 32 pairs just fill a column's 32 bits.
    if (rowsAround < 1 || rowsAround > 16) throw std::invalid_argument("1 to 16 rows around");
    const int32_t pairs = 2 * rowsAround;
    // In points: more than three quarters of a pixel from one row to the next.
    const int32_t stepLimit = 3 * n / 4;
    const auto spanOf = [&](int32_t k, int32_t x) {
        const LinkPair reach =
            reachOfLevel[SeparationTable::Level(z[static_cast<ptrdiff_t>(k) * width + x])];
        return reach.left + reach.right;
    };
    // Rows above the picture are negative and so is their remainder; the second % makes it a valid
    // shift.
    const auto slotOf = [pairs](int32_t row) { return ((row % pairs) + pairs) % pairs; };
    // Adds the pair of rows y + k - 1 and y + k, the spans of the first in lowestSpans_.
    const auto addPair = [&](int32_t k) {
        // The new pair overwrites the one leaving the window: with rowsAround 2, row 10 holds
        // pairs 8 to 11 in bits 0 to 3, and row 11 puts pair 12 in bit 0.
        const uint32_t bit = uint32_t{1} << slotOf(y + k - 1);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t span = spanOf(k, x);
            const bool step = std::abs(span - lowestSpans_[static_cast<size_t>(x)]) > stepLimit;
            steps_[static_cast<size_t>(x)] =
                (steps_[static_cast<size_t>(x)] & ~bit) | (step ? bit : 0);
            lowestSpans_[static_cast<size_t>(x)] = span;
        }
    };
    // Depths, n and table are not compared, so they must carry on unchanged from the last call.
    const bool follows = marked_ && y == lastY_ + 1 && rowsAround == lastAround_ &&
                         steps_.size() == static_cast<size_t>(width);
    if (follows) {
        addPair(rowsAround);
    } else {
        steps_.assign(static_cast<size_t>(width), 0);
        lowestSpans_.resize(static_cast<size_t>(width));
        for (int32_t x = 0; x < width; ++x)
            lowestSpans_[static_cast<size_t>(x)] = spanOf(-rowsAround, x);
        for (int32_t k = -rowsAround + 1; k <= rowsAround; ++k) addPair(k);
    }
    marked_ = true;
    lastY_ = y;
    lastAround_ = rowsAround;
    bool any = false;
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* points = whole + static_cast<size_t>(x) * n;
        if (steps_[static_cast<size_t>(x)] != 0) std::fill_n(points, n, uint8_t{1});
        any = any || points[0];
    }
    return any;
}

}  // namespace molvex::stereo
