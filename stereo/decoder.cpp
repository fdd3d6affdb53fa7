#include "stereo/decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "stereo/colour_planes.h"
#include "stereo/depth_from_separation.h"
#include "stereo/separation_matching.h"
#include "stereo/separation_range.h"

namespace molvex::stereo {

namespace {

// Below this share of matched pixels the picture holds no repeat: a photograph or a
// flat colour matches at a few chance places only.
constexpr double kLeastMatchedShare = 0.3;
// The sample's look around the repeat d, taken for the far plane: wall-eyed, nearer
// points repeat narrower, down to the near separation of any usual depth of field, with
// a little room above d; crossed, the same turned over. Either stops short of twice the
// narrowest separation, where a chain of two repeats matches as well as one.
constexpr double kLookNearer = 0.55;
constexpr double kLookFarther = 1.3;
// The clusters that mark the ends of the depth range: in the sample of rows, a thin
// shape crossing them leaves only a few dozen matches; over the whole picture, a few
// hundred pixels are a small shape, and a thousandth of the matches keeps the chance
// matches of a large picture from passing for one.
constexpr ClusterFloor kSampleCluster{24, 0.001};
constexpr ClusterFloor kPictureCluster{200, 0.001};

// The span clipped to bounds; the search goes one past the allowed span at each end,
// since a minimum at the end of the search is never taken as a match.
SeparationSpan Clipped(double lowest, double highest, SeparationSpan allowed, int32_t width) {
    SeparationSpan span;
    span.lowest = std::max({2, allowed.lowest - 1, static_cast<int32_t>(std::floor(lowest))});
    span.highest = std::min(
        {WidestMatchable(width), allowed.highest + 1, static_cast<int32_t>(std::ceil(highest))});
    span.highest = std::max(span.highest, span.lowest + 2);
    return span;
}

struct Search {
    SeparationSpan span;
    MatchedSpread sample;
};

// The span the whole picture is matched over: around the repeat that the sample of
// rows matches best, narrowed to the separations found there.
std::optional<Search> SearchAroundRepeat(const ColourPlanes& planes, SeparationSpan allowed,
                                         MatchRule rule, int threads,
                                         image::Image<float>& scratch) {
    const bool crossEyed = rule.nearIsWider;
    const double below = crossEyed ? 1 / kLookFarther : kLookNearer;
    const double above = crossEyed ? 1 / kLookNearer : kLookFarther;
    const std::vector<double> difference = RowSelfSimilarity(planes, allowed, threads);
    const std::vector<RowBand> sample = SampleBands(planes.height);
    std::optional<Search> best;
    for (int32_t repeat : RepeatCandidates(difference, allowed)) {
        const SeparationSpan look = Clipped(below * repeat, above * repeat, allowed, planes.width);
        MatchBands(planes, look, sample, threads, scratch, rule);
        const MatchedSpread spread = SpreadOfMatches(scratch, sample, look, kSampleCluster);
        if (!best || spread.matchedShare > best->sample.matchedShare) best = Search{look, spread};
        if (spread.matchedShare >= kLeastMatchedShare) break;
    }
    if (!best || best->sample.matchedShare < kLeastMatchedShare) return std::nullopt;
    const double slack = 2 + 0.05 * best->sample.high;
    best->span =
        Clipped(best->sample.low - slack, best->sample.high + slack, allowed, planes.width);
    return best;
}

// Matches the whole picture under the rule, over the span given or found; nothing
// when the picture does not repeat clearly enough under it.
std::optional<MatchedSpread> MatchPicture(const ColourPlanes& planes, const DecodeOptions& options,
                                          SeparationSpan allowed, MatchRule rule,
                                          image::Image<float>& separation) {
    const bool forced = options.minSeparation > 0 && options.maxSeparation > 0;
    SeparationSpan span;
    if (forced) {
        span = Clipped(options.minSeparation - 1, options.maxSeparation + 1, allowed, planes.width);
    } else {
        // The sample's rows are written into the separation picture, and every one of
        // them again by the whole picture's matching below.
        const std::optional<Search> search =
            SearchAroundRepeat(planes, allowed, rule, options.threads, separation);
        if (!search) return std::nullopt;
        span = search->span;
    }
    const std::vector<RowBand> bands = WholePictureBands(planes.height, options.threads);
    MatchBands(planes, span, bands, options.threads, separation, rule);
    const MatchedSpread spread = SpreadOfMatches(separation, bands, span, kPictureCluster);
    if (spread.matchedShare < kLeastMatchedShare) return std::nullopt;
    return spread;
}

}  // namespace

DecodedDepth DecodeStereogram(const image::RgbImage& picture, const DecodeOptions& options) {
    const SeparationSpan allowed = AllowedSpan(picture.Width(), options);
    const ColourPlanes planes = SplitPlanes(picture, options.threads);
    DecodedDepth decoded;
    decoded.separation = image::Image<float>(picture.Width(), picture.Height(),
                                             std::numeric_limits<float>::quiet_NaN());
    // A clean picture is matched strictly; only one that does not repeat clearly enough
    // so is taken again as noisy, so that noise-free pictures keep their sharper
    // matches and pictures without any repeat stay refused.
    MatchRule rule{options.crossEyed, false};
    std::optional<MatchedSpread> spread =
        MatchPicture(planes, options, allowed, rule, decoded.separation);
    if (!spread) {
        rule.noisy = true;
        spread = MatchPicture(planes, options, allowed, rule, decoded.separation);
    }
    if (!spread) {
        throw DecodeError("no repeating pattern between " + std::to_string(allowed.lowest) +
                          " and " + std::to_string(allowed.highest) + " px");
    }
    decoded.matchedShare = spread->matchedShare;

    // Wall-eyed, the far plane repeats widest; crossed eyes meet in front of the picture,
    // so there the nearest points are the ones whose partners lie furthest apart.
    const double smallest = options.minSeparation > 0 ? options.minSeparation : spread->low;
    const double largest = options.maxSeparation > 0 ? options.maxSeparation : spread->high;
    decoded.farSeparation = options.crossEyed ? smallest : largest;
    decoded.nearSeparation = options.crossEyed ? largest : smallest;
    decoded.depth = DepthFromSeparation(decoded.separation, decoded.farSeparation,
                                        decoded.nearSeparation, options.threads);
    return decoded;
}

}  // namespace molvex::stereo
