#include "stereo/separation_histogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace molvex::stereo {

namespace {

constexpr int32_t kBinsPerPixel = 64;
// Where no stretch holds a cluster, the ends leave out this share of the matches at
// either side as outliers.
constexpr double kOutlierShare = 0.01;

double BinMiddle(const SeparationHistogram& histogram, size_t bin) {
    return histogram.origin + (static_cast<double>(bin) + 0.5) / kBinsPerPixel;
}

// The separation below which `rank` matches lie (0-based), counting from bin `first`
// in steps of `step` (+1 upwards, -1 downwards).
double AtRank(const SeparationHistogram& histogram, int64_t first, int64_t step, int64_t rank) {
    int64_t seen = 0;
    const auto count = static_cast<int64_t>(histogram.bins.size());
    for (int64_t bin = first; bin >= 0 && bin < count; bin += step) {
        seen += histogram.bins[static_cast<size_t>(bin)];
        if (seen > rank) return BinMiddle(histogram, static_cast<size_t>(bin));
    }
    return BinMiddle(histogram, static_cast<size_t>(std::clamp<int64_t>(first, 0, count - 1)));
}

// From the end at bin `first`, moving by `step`: the middle of the outermost cluster,
// or NaN when no pixel-wide stretch holds leastCluster matches. The first stretch that
// holds them may be only the tail of a large cluster (refined matches spread a little
// about a plane), so the cluster is the first stretch holding half the most that any
// stretch holds within a further pixel.
double ClusterEnd(const SeparationHistogram& histogram, int64_t first, int64_t step,
                  int64_t leastCluster) {
    const auto count = static_cast<int64_t>(histogram.bins.size());
    const auto bin = [&](int64_t k) {
        return histogram.bins[static_cast<size_t>(first + k * step)];
    };
    // inWindow[k]: the matches of the stretch ending at the k-th bin from the end.
    std::vector<int64_t> inWindow;
    int64_t sum = 0;
    int64_t reached = -1;
    int64_t most = 0;
    for (int64_t k = 0; k < count && (reached < 0 || k <= reached + kBinsPerPixel); ++k) {
        sum += bin(k);
        if (k >= kBinsPerPixel) sum -= bin(k - kBinsPerPixel);
        inWindow.push_back(sum);
        if (reached < 0 && sum >= leastCluster) reached = k;
        if (reached >= 0) most = std::max(most, sum);
    }
    if (reached < 0) return std::nan("");
    const int64_t wanted = std::max(leastCluster, most / 2);
    int64_t k = reached;
    while (inWindow[static_cast<size_t>(k)] < wanted) ++k;
    const int64_t start = first + std::max<int64_t>(0, k - kBinsPerPixel + 1) * step;
    return AtRank(histogram, start, step, inWindow[static_cast<size_t>(k)] / 2);
}

}  // namespace

SeparationHistogram EmptyHistogram(SeparationSpan span) {
    SeparationHistogram histogram;
    // A bin each side of the span for the refined matches half a pixel beyond it.
    histogram.origin = span.lowest - 1;
    histogram.bins.assign(static_cast<size_t>(span.Count() + 2) * kBinsPerPixel, 0);
    return histogram;
}

void CountRow(SeparationHistogram& histogram, const float* row, MatchableColumns columns) {
    const double last = static_cast<double>(histogram.bins.size()) - 1;
    for (int32_t x = columns.first; x < columns.end; ++x) {
        ++histogram.pixels;
        if (std::isnan(row[x])) continue;
        const double bin = std::floor((row[x] - histogram.origin) * kBinsPerPixel);
        ++histogram.bins[static_cast<size_t>(std::clamp(bin, 0.0, last))];
        ++histogram.matched;
    }
}

void AddCounts(SeparationHistogram& into, const SeparationHistogram& from) {
    for (size_t bin = 0; bin < into.bins.size(); ++bin) into.bins[bin] += from.bins[bin];
    into.pixels += from.pixels;
    into.matched += from.matched;
}

MatchedSpread SpreadOf(const SeparationHistogram& histogram, ClusterFloor floor) {
    MatchedSpread spread;
    if (histogram.matched == 0) return spread;
    spread.matchedShare =
        static_cast<double>(histogram.matched) / static_cast<double>(histogram.pixels);
    const auto top = static_cast<int64_t>(histogram.bins.size()) - 1;
    const int64_t leastCluster = std::max(
        floor.pixels, static_cast<int64_t>(floor.share * static_cast<double>(histogram.matched)));
    spread.low = ClusterEnd(histogram, 0, 1, leastCluster);
    spread.high = ClusterEnd(histogram, top, -1, leastCluster);
    if (std::isnan(spread.low) || std::isnan(spread.high)) {
        const auto outliers =
            static_cast<int64_t>(kOutlierShare * static_cast<double>(histogram.matched - 1));
        spread.low = AtRank(histogram, 0, 1, outliers);
        spread.high = AtRank(histogram, top, -1, outliers);
    }
    return spread;
}

}  // namespace molvex::stereo
