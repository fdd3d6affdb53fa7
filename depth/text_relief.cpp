#include "depth/text_relief.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "depth/bevel.h"
#include "depth/edge_distance.h"

namespace molvex::depth {

namespace {

constexpr int32_t kStripeRows = 16;

// What every stripe of a picture reads.
struct Relief {
    Relief(CoverageSpans inked, int32_t first, int32_t last, double bevelWidth, float topHeight,
           int threads)
        : spans(std::move(inked)),
          cuts(
              spans.Width(), spans.Height(),
              [this](int32_t row, float* coverage) { spans.Row(row, coverage); }, first, last,
              threads),
          bevel(bevelWidth),
          top(topHeight) {}
    CoverageSpans spans;
    EdgeCuts cuts;
    double bevel;
    float top;
};

// A row no ink reaches lies outside the letters, every pixel of it at least half a
// pixel out (a cut there is a step from full ink, whose outline lies on its edge):
// it stands at 0, as the rows far from the ink do.
void DrawStripe(const Relief& relief, int32_t first, int32_t count, float* depth) {
    const auto width = static_cast<size_t>(relief.spans.Width());
    const auto values = static_cast<size_t>(count) * width;
    bool inked = false;
    for (int32_t k = 0; k < count; ++k) inked = inked || relief.spans.RowInked(first + k);
    if (!inked) {
        std::fill_n(depth, values, 0.0f);
        return;
    }
    std::vector<float> coverage(values);
    for (int32_t k = 0; k < count; ++k)
        relief.spans.Row(first + k, coverage.data() + static_cast<size_t>(k) * width);
    // Beyond the bevel every pixel stands flat, inside or out: no nearer distances
    // are needed.
    relief.cuts.Distances(first, count, coverage.data(), relief.bevel + 2, depth);
    for (size_t i = 0; i < values; ++i) depth[i] = BevelHeight(depth[i], relief.bevel) * relief.top;
}

}  // namespace

stereo::DepthStripes ReliefStripes(CoverageSpans spans, double bevel, float top, int threads) {
    spans.Seal();
    const int32_t width = spans.Width(), height = spans.Height();
    int32_t first = height, last = -1;
    for (int32_t row = 0; row < height; ++row) {
        if (!spans.RowInked(row)) continue;
        first = std::min(first, row);
        last = row;
    }
    auto relief =
        std::make_shared<const Relief>(std::move(spans), first, last, bevel, top, threads);
    return {width, height, kStripeRows, [relief](int32_t firstRow, int32_t count, float* depth) {
                DrawStripe(*relief, firstRow, count, depth);
            }};
}

}  // namespace molvex::depth
