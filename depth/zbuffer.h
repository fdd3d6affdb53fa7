#pragma once
// The z-buffer: triangles drawn into a picture, each pixel keeping the nearest key
// that covers its centre.

#include <cstdint>
#include <limits>
#include <vector>

#include "depth/camera.h"
#include "depth/framing.h"
#include "image/image.h"

namespace molvex::depth {

// What a pixel no triangle covers holds.
inline constexpr float kNothingSeen = -std::numeric_limits<float>::infinity();

// corners[3 i .. 3 i + 2] is triangle i, placed on the picture. A pixel whose centre
// lies inside a triangle or on its edge takes the key interpolated there, when that is
// larger than what it holds; either winding counts, and triangles without area draw
// nothing.
image::Image<float> RasteriseNearest(const std::vector<ViewedCorner>& corners,
                                     const Placement& placement, int32_t width, int32_t height);

}  // namespace molvex::depth
