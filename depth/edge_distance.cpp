// The distance transform is the two-pass one of Felzenszwalb and Huttenlocher: down
// each column to the nearest edge pixel in it, then along each row the lower envelope
// of the parabolas those distances make, which also tells which edge pixel is
// nearest, so that its own sub-pixel offset can be added.

#include "depth/edge_distance.h"

#include <cmath>
#include <limits>
#include <vector>

#include "stereo/parallel_rows.h"

namespace molvex::depth {

namespace {

constexpr int32_t kNone = -1;

bool Inside(float coverage) {
    return coverage >= 0.5f;
}

// Pixels the outline passes through: those it covers in part, and either side of a
// step straight from 0 to 1 (an outline along the pixels' own edges). A whole pixel
// beside a partly covered one is not cut: the outline lies in that one.
bool CutByOutline(const image::Image<float>& coverage, int32_t x, int32_t y) {
    const float c = coverage.At(x, y);
    if (c > 0 && c < 1) return true;
    const float opposite = 1 - c;
    return (x > 0 && coverage.At(x - 1, y) == opposite) ||
           (x + 1 < coverage.Width() && coverage.At(x + 1, y) == opposite) ||
           (y > 0 && coverage.At(x, y - 1) == opposite) ||
           (y + 1 < coverage.Height() && coverage.At(x, y + 1) == opposite);
}

// For each pixel, the row of the nearest edge pixel in its column, or kNone.
image::Image<int32_t> NearestInColumns(const image::Image<float>& coverage, int threads) {
    const int32_t width = coverage.Width(), height = coverage.Height();
    image::Image<int32_t> above(width, height, kNone);
    stereo::ForEachRow(height, threads, [&](int32_t y, int) {
        for (int32_t x = 0; x < width; ++x) {
            if (CutByOutline(coverage, x, y)) above.At(x, y) = y;
        }
    });
    // Downwards the nearest seen so far above; then upwards, the nearer of that and
    // the nearest below.
    for (int32_t y = 1; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (above.At(x, y) == kNone) above.At(x, y) = above.At(x, y - 1);
        }
    }
    std::vector<int32_t> below(static_cast<size_t>(width), kNone);
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t& nearest = above.At(x, y);
            if (nearest == y) {
                below[x] = y;
                continue;
            }
            if (below[x] != kNone && (nearest == kNone || below[x] - y < y - nearest)) {
                nearest = below[x];
            }
        }
    }
    return above;
}

struct RowScratch {
    std::vector<double> height;   // squared column distance, per column
    std::vector<int32_t> apexes;  // the envelope's parabolas, by their column
    std::vector<double> starts;   // where each takes over
};

// The column of the nearest edge pixel for each pixel of row y, from the columns'
// nearest rows; kNone for all when the row sees no edge pixel at all.
void NearestAlongRow(const image::Image<int32_t>& columns, int32_t y, double reach,
                     RowScratch& scratch, std::vector<int32_t>& nearest) {
    const int32_t width = columns.Width();
    scratch.height.assign(static_cast<size_t>(width), 0);
    scratch.apexes.clear();
    scratch.starts.clear();
    const auto meet = [&](int32_t a, int32_t b) {
        return ((scratch.height[b] + static_cast<double>(b) * b) -
                (scratch.height[a] + static_cast<double>(a) * a)) /
               (2.0 * (b - a));
    };
    for (int32_t x = 0; x < width; ++x) {
        const int32_t row = columns.At(x, y);
        // An edge pixel further than reach in its column is further still from every
        // pixel of this row.
        if (row == kNone || std::abs(row - y) > reach) continue;
        scratch.height[x] = double(row - y) * (row - y);
        while (!scratch.apexes.empty() && meet(scratch.apexes.back(), x) <= scratch.starts.back()) {
            scratch.apexes.pop_back();
            scratch.starts.pop_back();
        }
        scratch.starts.push_back(scratch.apexes.empty() ? -std::numeric_limits<double>::infinity()
                                                        : meet(scratch.apexes.back(), x));
        scratch.apexes.push_back(x);
    }
    nearest.assign(static_cast<size_t>(width), kNone);
    if (scratch.apexes.empty()) return;
    size_t k = 0;
    for (int32_t x = 0; x < width; ++x) {
        while (k + 1 < scratch.apexes.size() && scratch.starts[k + 1] <= x) ++k;
        nearest[x] = scratch.apexes[k];
    }
}

}  // namespace

image::Image<float> SignedEdgeDistance(const image::Image<float>& coverage, int threads,
                                       double reach) {
    const int32_t width = coverage.Width(), height = coverage.Height();
    image::Image<float> distance(width, height, image::Unfilled{});
    const image::Image<int32_t> columns = NearestInColumns(coverage, threads);
    std::vector<RowScratch> scratch(static_cast<size_t>(stereo::ThreadCount(threads)));
    std::vector<std::vector<int32_t>> nearest(scratch.size());
    stereo::ForEachRow(height, threads, [&](int32_t y, int worker) {
        std::vector<int32_t>& along = nearest[static_cast<size_t>(worker)];
        NearestAlongRow(columns, y, reach, scratch[static_cast<size_t>(worker)], along);
        float* out = distance.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const bool inside = Inside(coverage.At(x, y));
            if (along[x] == kNone) {
                out[x] = inside ? kFarFromEdge : -kFarFromEdge;
                continue;
            }
            const int32_t edgeX = along[x], edgeY = columns.At(edgeX, y);
            const double dx = x - edgeX, dy = y - edgeY;
            const double away = std::sqrt(dx * dx + dy * dy);
            const double offset = coverage.At(edgeX, edgeY) - 0.5;
            out[x] = static_cast<float>((inside ? away : -away) + offset);
        }
    });
    return distance;
}

}  // namespace molvex::depth
