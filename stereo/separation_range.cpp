#include "stereo/separation_range.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

namespace {

constexpr int32_t kSampleRows = 48;
// A dip this much below its shoulders counts; a surface spread over the whole depth
// range leaves a dip of only a few percent at each separation.
constexpr double kLeastDip = 0.01;
// Dips at least this share of the strongest count as strong; the first of those is
// the repeat itself and not one of its multiples.
constexpr double kStrongDip = 0.5;
constexpr size_t kMostCandidates = 3;

std::string Px(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

SeparationSpan AllowedSpan(int32_t width, const DecodeOptions& options) {
    const double lowest =
        options.minSeparation > 0 ? options.minSeparation : double{kDefaultLowestSeparation};
    if (width < 2 * lowest) {
        throw DecodeError("the picture is " + std::to_string(width) +
                          " px wide, narrower than twice the smallest separation (" + Px(lowest) +
                          " px)");
    }
    const double highest = options.maxSeparation > 0 ? options.maxSeparation : width / 2.0;
    if (highest < lowest) {
        throw DecodeError("the largest separation (" + Px(highest) +
                          " px) is below the smallest (" + Px(lowest) + " px)");
    }
    SeparationSpan span;
    span.lowest = std::max(2, static_cast<int32_t>(std::floor(lowest)));
    span.highest = std::min(WidestMatchable(width), static_cast<int32_t>(std::ceil(highest)));
    span.highest = std::max(span.highest, span.lowest);
    return span;
}

std::vector<RowBand> SampleBands(int32_t height) {
    const int32_t rows = std::min(height, kSampleRows);
    std::vector<RowBand> bands;
    for (int32_t k = 0; k < rows; ++k) {
        // Row centres of rows equal strips, so the top and bottom edge rows are skipped.
        const int32_t y = static_cast<int32_t>((2 * int64_t{k} + 1) * height / (2 * rows));
        bands.push_back({y, y + 1});
    }
    return bands;
}

std::vector<double> RowSelfSimilarity(const ColourPlanes& planes, SeparationSpan span,
                                      int threads) {
    const std::vector<RowBand> rows = SampleBands(planes.height);
    const size_t count = static_cast<size_t>(span.Count());
    // Sums by row, added up in row order afterwards, so the thread count cannot change
    // the result.
    std::vector<uint64_t> sums(rows.size() * count, 0);
    ForEachRow(static_cast<int32_t>(rows.size()), threads, [&](int32_t k, int) {
        const int32_t y = rows[static_cast<size_t>(k)].first;
        const uint8_t* r = planes.Red(y);
        const uint8_t* g = planes.Green(y);
        const uint8_t* b = planes.Blue(y);
        for (size_t index = 0; index < count; ++index) {
            const int32_t d = span.lowest + static_cast<int32_t>(index);
            uint32_t sum = 0;
            for (int32_t i = 0; i + d < planes.width; ++i) {
                sum += static_cast<uint32_t>(std::abs(r[i] - r[i + d]) + std::abs(g[i] - g[i + d]) +
                                             std::abs(b[i] - b[i + d]));
            }
            sums[static_cast<size_t>(k) * count + index] = sum;
        }
    });
    std::vector<double> mean(count, 0);
    for (size_t index = 0; index < count; ++index) {
        uint64_t total = 0;
        for (size_t k = 0; k < rows.size(); ++k) total += sums[k * count + index];
        const int32_t d = span.lowest + static_cast<int32_t>(index);
        const double pairs = static_cast<double>(rows.size()) * (planes.width - d);
        mean[index] = pairs > 0 ? static_cast<double>(total) / pairs : 0;
    }
    return mean;
}

std::vector<int32_t> RepeatCandidates(std::span<const double> difference, SeparationSpan span) {
    struct Dip {
        int32_t separation;
        double depth;
    };
    std::vector<Dip> dips;
    const int32_t count = static_cast<int32_t>(difference.size());
    for (int32_t i = 1; i + 1 < count; ++i) {
        if (difference[i] > difference[i - 1] || difference[i] > difference[i + 1]) continue;
        // The shoulders a quarter of the separation either side: wide enough to reach
        // past the whole dip of a surface that spans the usual depth range.
        const int32_t reach = std::max(2, (span.lowest + i) / 4);
        const auto first = difference.begin();
        const double left = *std::max_element(first + std::max(0, i - reach), first + i + 1);
        const double right = *std::max_element(first + i, first + std::min(count, i + reach + 1));
        const double shoulder = std::min(left, right);
        if (shoulder <= 0) continue;
        const double depth = (shoulder - difference[i]) / shoulder;
        if (depth >= kLeastDip) dips.push_back({span.lowest + i, depth});
    }
    if (dips.empty()) return {};
    std::ranges::stable_sort(dips, [](const Dip& a, const Dip& b) { return a.depth > b.depth; });
    const double strongest = dips.front().depth;
    std::vector<int32_t> candidates;
    int32_t firstStrong = dips.front().separation;
    for (const Dip& dip : dips) {
        if (dip.depth >= kStrongDip * strongest)
            firstStrong = std::min(firstStrong, dip.separation);
    }
    candidates.push_back(firstStrong);
    for (const Dip& dip : dips) {
        if (candidates.size() == kMostCandidates) break;
        if (dip.separation != firstStrong) candidates.push_back(dip.separation);
    }
    return candidates;
}

}  // namespace molvex::stereo
