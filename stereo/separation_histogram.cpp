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
constexpr int64_t kTailPixels = 3;
// How near a chain of three clusters must put one for it to be their echo (px): the
// chain adds the spread of three clusters.
constexpr double kEchoReach = 1.5;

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

// From bin `first`, moving by `step`: the middle of the first cluster reached,
// or NaN when no pixel-wide stretch holds leastCluster matches. The first stretch that
// holds them may be only the tail of a large cluster (refined matches spread a little
// about a plane, over a pixel or two, a few hundredths of its matches), so the cluster
// is the first stretch holding tailShare of the most that any stretch holds within
// kTailPixels further. A small shape beside a larger one (eyes on a face) holds far
// more than that share and stays an end.
double ClusterEnd(const SeparationHistogram& histogram, int64_t first, int64_t step,
                  int64_t leastCluster, double tailShare) {
    const auto count = static_cast<int64_t>(histogram.bins.size());
    const auto bin = [&](int64_t k) {
        return histogram.bins[static_cast<size_t>(first + k * step)];
    };
    // inWindow[k]: the matches of the stretch ending at the k-th bin from the end.
    std::vector<int64_t> inWindow;
    int64_t sum = 0;
    int64_t reached = -1;
    int64_t most = 0;
    const int64_t steps = step > 0 ? count - first : first + 1;
    for (int64_t k = 0; k < steps && (reached < 0 || k <= reached + kTailPixels * kBinsPerPixel);
         ++k) {
        sum += bin(k);
        if (k >= kBinsPerPixel) sum -= bin(k - kBinsPerPixel);
        inWindow.push_back(sum);
        if (reached < 0 && sum >= leastCluster) reached = k;
        if (reached >= 0) most = std::max(most, sum);
    }
    if (reached < 0) return std::nan("");
    const int64_t wanted =
        std::max(leastCluster, static_cast<int64_t>(tailShare * static_cast<double>(most)));
    int64_t k = reached;
    while (k + 1 < static_cast<int64_t>(inWindow.size()) &&
           inWindow[static_cast<size_t>(k)] < wanted)
        ++k;
    const int64_t start = first + std::max<int64_t>(0, k - kBinsPerPixel + 1) * step;
    return AtRank(histogram, start, step, inWindow[static_cast<size_t>(k)] / 2);
}

struct Cluster {
    int64_t firstBin = 0;
    int64_t lastBin = 0;
    int64_t matches = 0;
    double middle = 0;
};

// The runs of separations where every pixel-wide stretch holds leastCluster matches,
// lowest first.
std::vector<Cluster> ClustersOf(const SeparationHistogram& histogram, int64_t leastCluster) {
    const auto count = static_cast<int64_t>(histogram.bins.size());
    std::vector<Cluster> clusters;
    int64_t sum = 0;
    bool inside = false;
    for (int64_t k = 0; k < count; ++k) {
        sum += histogram.bins[static_cast<size_t>(k)];
        if (k >= kBinsPerPixel) sum -= histogram.bins[static_cast<size_t>(k - kBinsPerPixel)];
        const int64_t start = std::max<int64_t>(0, k - kBinsPerPixel + 1);
        if (sum >= leastCluster && !inside) clusters.push_back({start, k});
        if (sum >= leastCluster) clusters.back().lastBin = k;
        inside = sum >= leastCluster;
    }
    for (Cluster& cluster : clusters) {
        for (int64_t k = cluster.firstBin; k <= cluster.lastBin; ++k) {
            cluster.matches += histogram.bins[static_cast<size_t>(k)];
        }
        cluster.middle = AtRank(histogram, cluster.firstBin, 1, cluster.matches / 2);
    }
    return clusters;
}

// A cluster that lies where a chain of three larger ones would put it, a + b - c: a
// stereogram's colours repeat along chains of partners, so a pixel tied to one partner
// at a, that one to the next at b and back at c repeats itself at a + b - c. Such
// echoes gather beside the edges of near shapes, where no true match exists.
bool IsEcho(const std::vector<Cluster>& clusters, size_t echo) {
    constexpr int64_t kLarger = 2;
    // Chains of the largest clusters only: a surface spread over many separations
    // makes many small clusters, none of them an echo of the others.
    constexpr size_t kChainClusters = 12;
    const Cluster& e = clusters[echo];
    std::vector<double> links;
    for (size_t k = 0; k < clusters.size(); ++k) {
        if (k != echo && clusters[k].matches >= kLarger * e.matches) {
            links.push_back(clusters[k].middle);
        }
    }
    if (links.size() > kChainClusters) return false;
    for (size_t a = 0; a < links.size(); ++a) {
        for (size_t b = a; b < links.size(); ++b) {
            for (size_t c = 0; c < links.size(); ++c) {
                if (c == a || c == b) continue;
                if (std::abs(links[a] + links[b] - links[c] - e.middle) <= kEchoReach) return true;
            }
        }
    }
    return false;
}

}  // namespace

SeparationHistogram EmptyHistogram(SeparationSpan span) {
    SeparationHistogram histogram;
    // A bin each side of the span for the refined matches half a pixel beyond it.
    histogram.origin = span.lowest - 1;
    histogram.bins.assign(static_cast<size_t>(span.Count() + 2) * kBinsPerPixel, 0);
    return histogram;
}

void CountRow(SeparationHistogram& histogram, const float* row, int32_t width,
              SeparationSpan span) {
    const double last = static_cast<double>(histogram.bins.size()) - 1;
    const MatchableColumns columns = MatchableColumnsOf(width, span);
    const int32_t first = std::max(0, columns.first);
    const int32_t end = std::min(width, columns.end);
    for (int32_t x = first; x < end; ++x) {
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
    const int64_t leastCluster = std::max(
        floor.pixels, static_cast<int64_t>(floor.share * static_cast<double>(histogram.matched)));
    const std::vector<Cluster> clusters = ClustersOf(histogram, leastCluster);
    std::vector<size_t> kept;
    for (size_t k = 0; k < clusters.size(); ++k) {
        if (!IsEcho(clusters, k)) kept.push_back(k);
    }
    if (kept.empty()) {
        const auto outliers =
            static_cast<int64_t>(kOutlierShare * static_cast<double>(histogram.matched - 1));
        spread.low = AtRank(histogram, 0, 1, outliers);
        spread.high =
            AtRank(histogram, static_cast<int64_t>(histogram.bins.size()) - 1, -1, outliers);
        return spread;
    }
    spread.low =
        ClusterEnd(histogram, clusters[kept.front()].firstBin, 1, leastCluster, floor.tail);
    spread.high =
        ClusterEnd(histogram, clusters[kept.back()].lastBin, -1, leastCluster, floor.tail);
    return spread;
}

}  // namespace molvex::stereo
