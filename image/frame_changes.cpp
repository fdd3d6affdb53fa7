/*
 * Finds the bounding box of the pixels that differ between two frames of equal size, going down
 * the rows and widening the left and right edges as changes turn up.
 */
#include "image/frame_changes.h"

#include <algorithm>
#include <cassert>

namespace molvex::image {

PixelRectangle ChangedRectangle(const Image<uint8_t>& previous, const Image<uint8_t>& next) {
    assert(previous.Width() == next.Width() && previous.Height() == next.Height());
    const int32_t width = next.Width();
    int32_t top = -1, bottom = -1;
    int32_t left = width, right = -1;
    for (int32_t y = 0; y < next.Height(); ++y) {
        const uint8_t* before = previous.Row(y);
        const uint8_t* after = next.Row(y);
        const auto [first, unused] = std::mismatch(after, after + width, before);
        if (first == after + width) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, static_cast<int32_t>(first - after));
        // The last change from the right; only the part past right can move it.
        for (int32_t x = width - 1; x > right; --x) {
            if (after[x] != before[x]) {
                right = x;
                break;
            }
        }
    }
    // No row differed, so top was never set; the default rectangle counts as Empty.
    if (top < 0) return {};
    // Both edges are inclusive: a lone change at column 5 gives left 5, right 5 and width 1.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace molvex::image
