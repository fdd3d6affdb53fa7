#include "stereo/row_links.h"

#include <algorithm>
#include <limits>

namespace molvex::stereo {

// least = min over x' > x of (x' + drawnAt[x']) - x, carried leftwards one pixel
// at a time.
void MarkHiddenFromRight(const float* drawnAt, int32_t count, uint8_t* hidden) {
    float least = std::numeric_limits<float>::infinity();
    for (int32_t x = count - 1; x >= 0; --x) {
        const float at = drawnAt[x];
        hidden[x] = at > least;
        least = std::min(least, at) + 1;
    }
}

}  // namespace molvex::stereo
