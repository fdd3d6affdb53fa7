/*
 * Hands out an in-memory depth map by copying one row per call.
 */
#include <algorithm>
#include <cassert>

#include "stereo/depth_rows.h"

namespace molvex::stereo {

void DepthImageRows::Read(float* z) {
    assert(next_ < depth_.Height());
    const float* row = depth_.Row(next_++);
    std::copy_n(row, depth_.Width(), z);
}

}  // namespace molvex::stereo
