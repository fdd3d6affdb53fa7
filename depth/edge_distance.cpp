// The distance transform is the two-pass one of Felzenszwalb and Huttenlocher: down
// each column to the nearest edge pixel in it, then along each row the lower envelope
// of the parabolas those distances make, which also tells which edge pixel is
// nearest, so that its own sub-pixel offset can be added. The columns' edge pixels
// are few, so they are kept as lists and the first pass is a walk down each list.

#include "depth/edge_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stereo/parallel_rows.h"

namespace molvex::depth {

namespace {

constexpr int32_t kNone = -1;

// Rows of cuts looked for at a time, on one thread.
constexpr int32_t kRowsPerChunk = 64;
// Rows of distances worked out together: each column's list is searched once for
// them.
constexpr int32_t kRowsPerStripe = 16;

bool Inside(float coverage) {
    return coverage >= 0.5f;
}

// Pixels the outline passes through: those it covers in part, and either side of a
// step straight from 0 to 1 (an outline along the pixels' own edges). A whole pixel
// beside a partly covered one is not cut: the outline lies in that one. above and
// below are null at the picture's edges.
bool CutByOutline(const float* above, const float* row, const float* below, int32_t x,
                  int32_t width) {
    const float c = row[x];
    if (c > 0 && c < 1) return true;
    const float opposite = 1 - c;
    return (x > 0 && row[x - 1] == opposite) || (x + 1 < width && row[x + 1] == opposite) ||
           (above && above[x] == opposite) || (below && below[x] == opposite);
}

struct Cut {
    int32_t x, y;
    float coverage;
};

// The cuts of rows first..last in row order, from their coverage and their
// neighbours'.
std::vector<Cut> CutsOfRows(int32_t width, int32_t height, const CoverageRows& coverage,
                            int32_t first, int32_t last) {
    std::vector<Cut> cuts;
    const auto w = static_cast<size_t>(width);
    std::vector<float> rows(3 * w);
    float* above = rows.data();
    float* row = above + w;
    float* below = row + w;
    if (first > 0) coverage(first - 1, above);
    coverage(first, row);
    for (int32_t y = first; y <= last; ++y) {
        if (y + 1 < height) coverage(y + 1, below);
        for (int32_t x = 0; x < width; ++x) {
            if (CutByOutline(y > 0 ? above : nullptr, row, y + 1 < height ? below : nullptr, x,
                             width)) {
                cuts.push_back({x, y, row[x]});
            }
        }
        float* spare = above;
        above = row;
        row = below;
        below = spare;
    }
    return cuts;
}

struct RowScratch {
    std::vector<double> height;   // squared column distance, per column
    std::vector<int32_t> apexes;  // the envelope's parabolas, by their column
    std::vector<double> starts;   // where each takes over
};

// The column of the nearest edge pixel for each pixel of row y, from the rows of the
// columns' nearest (kNone for none); kNone for all when the row sees no edge pixel.
void NearestAlongRow(const std::vector<int32_t>& columns, int32_t y, double reach,
                     RowScratch& scratch, std::vector<int32_t>& nearest) {
    const auto width = static_cast<int32_t>(columns.size());
    scratch.height.assign(static_cast<size_t>(width), 0);
    scratch.apexes.clear();
    scratch.starts.clear();
    const auto meet = [&](int32_t a, int32_t b) {
        return ((scratch.height[b] + static_cast<double>(b) * b) -
                (scratch.height[a] + static_cast<double>(a) * a)) /
               (2.0 * (b - a));
    };
    for (int32_t x = 0; x < width; ++x) {
        const int32_t row = columns[x];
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

EdgeCuts::EdgeCuts(int32_t width, int32_t height, const CoverageRows& coverage, int32_t inkFirst,
                   int32_t inkLast, int threads)
    : width_(width), height_(height), columnStarts_(static_cast<size_t>(std::max(width, 0)) + 1) {
    // Beside rows of no ink only a step from full ink cuts.
    const int32_t first = std::max(inkFirst - 1, 0);
    const int32_t last = std::min(inkLast + 1, height - 1);
    if (width <= 0 || first > last) return;
    const int32_t chunks = (last - first + kRowsPerChunk) / kRowsPerChunk;
    std::vector<std::vector<Cut>> found(static_cast<size_t>(chunks));
    stereo::ForEachRow(chunks, threads, [&](int32_t chunk, int) {
        const int32_t from = first + chunk * kRowsPerChunk;
        found[static_cast<size_t>(chunk)] =
            CutsOfRows(width, height, coverage, from, std::min(from + kRowsPerChunk - 1, last));
    });
    for (const std::vector<Cut>& cuts : found) {
        for (const Cut& cut : cuts) ++columnStarts_[static_cast<size_t>(cut.x) + 1];
    }
    for (size_t x = 1; x < columnStarts_.size(); ++x) columnStarts_[x] += columnStarts_[x - 1];
    rows_.resize(columnStarts_.back());
    coverage_.resize(columnStarts_.back());
    std::vector<size_t> filled(columnStarts_.begin(), columnStarts_.end() - 1);
    for (std::vector<Cut>& cuts : found) {
        for (const Cut& cut : cuts) {
            const size_t at = filled[static_cast<size_t>(cut.x)]++;
            rows_[at] = cut.y;
            coverage_[at] = cut.coverage;
        }
        std::vector<Cut>().swap(cuts);
    }
}

void EdgeCuts::Distances(int32_t first, int32_t count, const float* coverage, double reach,
                         float* distance) const {
    const auto width = static_cast<size_t>(width_);
    // Per column, the first cut at or below the row worked on.
    std::vector<size_t> next(width);
    for (size_t x = 0; x < width; ++x) {
        next[x] =
            static_cast<size_t>(std::lower_bound(rows_.begin() + columnStarts_[x],
                                                 rows_.begin() + columnStarts_[x + 1], first) -
                                rows_.begin());
    }
    std::vector<int32_t> nearestRow(width), along;
    std::vector<float> nearestCoverage(width);
    RowScratch scratch;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t y = first + k;
        // The nearest cut in each column, the one above when two are as near.
        for (size_t x = 0; x < width; ++x) {
            const size_t end = columnStarts_[x + 1];
            while (next[x] < end && rows_[next[x]] < y) ++next[x];
            const bool below = next[x]<end, above = next[x]> columnStarts_[x];
            size_t at = next[x];
            if (!below || (above && rows_[at] != y && rows_[at] - y >= y - rows_[at - 1])) {
                at = above ? at - 1 : end;
            }
            nearestRow[x] = at < end && (below || above) ? rows_[at] : kNone;
            nearestCoverage[x] = nearestRow[x] == kNone ? 0 : coverage_[at];
        }
        NearestAlongRow(nearestRow, y, reach, scratch, along);
        const float* row = coverage + static_cast<size_t>(k) * width;
        float* out = distance + static_cast<size_t>(k) * width;
        for (size_t x = 0; x < width; ++x) {
            const bool inside = Inside(row[x]);
            if (along[x] == kNone) {
                out[x] = inside ? kFarFromEdge : -kFarFromEdge;
                continue;
            }
            const int32_t edgeX = along[x], edgeY = nearestRow[static_cast<size_t>(edgeX)];
            const double dx = static_cast<double>(x) - edgeX, dy = y - edgeY;
            const double away = std::sqrt(dx * dx + dy * dy);
            const double offset = nearestCoverage[static_cast<size_t>(edgeX)] - 0.5;
            out[x] = static_cast<float>((inside ? away : -away) + offset);
        }
    }
}

image::Image<float> SignedEdgeDistance(const image::Image<float>& coverage, int threads,
                                       double reach) {
    const int32_t width = coverage.Width(), height = coverage.Height();
    image::Image<float> distance(width, height, image::Unfilled{});
    if (width <= 0 || height <= 0) return distance;
    const CoverageRows rows = [&](int32_t row, float* out) {
        std::copy_n(coverage.Row(row), width, out);
    };
    const EdgeCuts cuts(width, height, rows, 0, height - 1, threads);
    const int32_t stripes = (height + kRowsPerStripe - 1) / kRowsPerStripe;
    stereo::ForEachRow(stripes, threads, [&](int32_t stripe, int) {
        const int32_t first = stripe * kRowsPerStripe;
        cuts.Distances(first, std::min(kRowsPerStripe, height - first), coverage.Row(first), reach,
                       distance.Row(first));
    });
    return distance;
}

}  // namespace molvex::depth
