#pragma once
// How far each pixel lies from the outline an anti-aliased coverage picture draws.

#include "image/image.h"

namespace molvex::depth {

// The signed distance in pixels from each pixel's centre to the outline, positive
// inside (coverage 0.5 and more). The outline passes through the pixels it cuts
// (coverage strictly between 0 and 1, and the pixels either side of a step straight
// from 0 to 1), each of which places it at coverage - 0.5 from its own centre; every other pixel
// takes the exact Euclidean distance to the nearest of those, plus that one's offset. A pixel with
// none of them within reach is kFarFromEdge away (inside or out); distances up to reach are exact.
inline constexpr float kFarFromEdge = 1e9f;
image::Image<float> SignedEdgeDistance(const image::Image<float>& coverage, int threads = 1,
                                       double reach = kFarFromEdge);

}  // namespace molvex::depth
