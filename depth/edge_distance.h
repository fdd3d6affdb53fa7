#pragma once
// How far each pixel lies from the outline an anti-aliased coverage picture draws.

#include <cstdint>
#include <functional>
#include <vector>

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

// Fills coverage with row's width values.
using CoverageRows = std::function<void(int32_t row, float* coverage)>;

// The pixels the outline cuts, listed down each column: all that the distances of
// any rows need besides those rows' own coverage, held in the size of the outline
// rather than of the picture.
class EdgeCuts {
  public:
    // Rows inkFirst..inkLast are the only ones whose coverage may be above 0; each
    // row's coverage is asked for about three times, on up to threads threads.
    EdgeCuts(int32_t width, int32_t height, const CoverageRows& coverage, int32_t inkFirst,
             int32_t inkLast, int threads = 1);
    // The signed distances (as SignedEdgeDistance has them) of rows
    // first..first + count - 1, whose coverage is given, row after row.
    void Distances(int32_t first, int32_t count, const float* coverage, double reach,
                   float* distance) const;

  private:
    int32_t width_, height_;
    std::vector<size_t> columnStarts_;  // column x's cuts from columnStarts_[x], top down
    std::vector<int32_t> rows_;
    std::vector<float> coverage_;  // the coverage of each cut pixel
};

}  // namespace molvex::depth
