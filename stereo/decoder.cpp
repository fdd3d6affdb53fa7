#include "stereo/decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "stereo/colour_planes.h"
#include "stereo/depth_from_separation.h"
#include "stereo/separation_histogram.h"
#include "stereo/separation_matching.h"
#include "stereo/separation_range.h"
#include "stereo/streamed_matching.h"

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
// matches of a large picture from passing for one. Noise spreads a plane's matches
// over a pixel or more, with a longer tail.
constexpr ClusterFloor kSampleCluster{24, 0.001};
constexpr ClusterFloor kPictureCluster{200, 0.001};
constexpr ClusterFloor kNoisyPictureCluster{200, 0.001, 0.25};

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

// The bytes of rows and separations a decode may hold besides the depth picture:
// 1920 x 1080 and 4096 x 4096 pictures are matched once and held whole, larger ones
// matched twice, once for the range and once for the depth.
constexpr int64_t kWorkingBytes = int64_t{64} << 20;

int64_t WorkingBytes(const DecodeOptions& options) {
    return options.workingBytes > 0 ? options.workingBytes : kWorkingBytes;
}

struct Search {
    SeparationSpan span;
    MatchedSpread sample;
};

// The spread of the matches in the sample's rows over the span.
MatchedSpread SpreadOfSample(const ColourPlanes& planes, SeparationSpan span,
                             std::span<const RowBand> sample, MatchRule rule, int threads) {
    image::Image<float> separation(planes.width, static_cast<int32_t>(sample.size()));
    std::vector<int32_t> rowOf(static_cast<size_t>(planes.height), 0);
    for (size_t k = 0; k < sample.size(); ++k) {
        rowOf[static_cast<size_t>(sample[k].first)] = static_cast<int32_t>(k);
    }
    MatchBands(
        planes, span, sample, threads,
        [&](int32_t y) { return separation.Row(rowOf[static_cast<size_t>(y)]); }, rule);
    SeparationHistogram histogram = EmptyHistogram(span);
    for (int32_t k = 0; k < separation.Height(); ++k) {
        CountRow(histogram, separation.Row(k), planes.width, span);
    }
    return SpreadOf(histogram, kSampleCluster);
}

// The span the whole picture is matched over: around the repeat that the sample of
// rows matches best, narrowed to the separations found there. The planes hold the
// sample's rows.
std::optional<Search> SearchAroundRepeat(const ColourPlanes& planes, SeparationSpan allowed,
                                         MatchRule rule, int threads) {
    const bool crossEyed = rule.nearIsWider;
    const double below = crossEyed ? 1 / kLookFarther : kLookNearer;
    const double above = crossEyed ? 1 / kLookNearer : kLookFarther;
    const std::vector<double> difference = RowSelfSimilarity(planes, allowed, threads);
    const std::vector<RowBand> sample = SampleBands(planes.height);
    std::optional<Search> best;
    for (int32_t repeat : RepeatCandidates(difference, allowed)) {
        const SeparationSpan look = Clipped(below * repeat, above * repeat, allowed, planes.width);
        const MatchedSpread spread = SpreadOfSample(planes, look, sample, rule, threads);
        if (!best || spread.matchedShare > best->sample.matchedShare) best = Search{look, spread};
        if (spread.matchedShare >= kLeastMatchedShare) break;
    }
    if (!best || best->sample.matchedShare < kLeastMatchedShare) return std::nullopt;
    const double slack = 2 + 0.05 * best->sample.high;
    best->span =
        Clipped(best->sample.low - slack, best->sample.high + slack, allowed, planes.width);
    return best;
}

// A way to match the whole picture: the rule and the span.
struct Attempt {
    MatchRule rule;
    SeparationSpan span;
};

// The attempts to make, in turn: strictly, then as noisy. Noise and compression raise
// every score alike, so that a noisy picture may not repeat clearly enough under the
// strict test; where both hold, strict matches are the more often right (grain of 8
// levels: 82% of the depth right strictly, under 80% as noisy), and a picture with no repeat
// stays refused under either.
std::vector<Attempt> AttemptsFor(const ColourPlanes& sample, const DecodeOptions& options,
                                 SeparationSpan allowed, int32_t width) {
    std::vector<Attempt> attempts;
    for (const bool noisy : {false, true}) {
        const MatchRule rule{options.crossEyed, noisy};
        if (options.minSeparation > 0 && options.maxSeparation > 0) {
            attempts.push_back({rule, Clipped(options.minSeparation - 1, options.maxSeparation + 1,
                                              allowed, width)});
        } else if (const std::optional<Search> search =
                       SearchAroundRepeat(sample, allowed, rule, options.threads)) {
            attempts.push_back({rule, search->span});
        }
    }
    return attempts;
}

// Matches the whole picture as attempted, keeping the separations in `whole` when it
// is not empty; nothing when the picture does not repeat clearly enough so.
std::optional<MatchedSpread> MatchPicture(StereogramRows& rows, const Attempt& attempt, int threads,
                                          int32_t chunkRows, image::Image<float>& whole) {
    SeparationHistogram histogram = EmptyHistogram(attempt.span);
    MatchInChunks(rows, attempt.span, attempt.rule, threads, chunkRows,
                  [&](int32_t first, int32_t count, const image::Image<float>& chunk) {
                      CountChunk(histogram, chunk, count, attempt.span, threads);
                      if (whole.Height() == 0) return;
                      for (int32_t k = 0; k < count; ++k) {
                          std::copy_n(chunk.Row(k), chunk.Width(), whole.Row(first + k));
                      }
                  });
    const MatchedSpread spread =
        SpreadOf(histogram, attempt.rule.noisy ? kNoisyPictureCluster : kPictureCluster);
    if (spread.matchedShare < kLeastMatchedShare) return std::nullopt;
    return spread;
}

DecodedDepth Decode(StereogramRows& rows, const DecodeOptions& options, bool keepSeparation) {
    const int32_t width = rows.Width();
    const int32_t height = rows.Height();
    const SeparationSpan allowed = AllowedSpan(width, options);
    const int64_t bytes = WorkingBytes(options);
    const int32_t chunkRows = ChunkRows(width, height, options.threads, bytes);
    const bool holdWhole =
        keepSeparation || int64_t{width} * height * int64_t{sizeof(float)} <= bytes;
    const bool forced = options.minSeparation > 0 && options.maxSeparation > 0;
    const ColourPlanes sample = forced ? ColourPlanes{} : ReadBandRows(rows, SampleBands(height));

    DecodedDepth decoded;
    if (holdWhole) decoded.separation = image::Image<float>(width, height);
    std::optional<MatchedSpread> spread;
    Attempt made;
    for (const Attempt& attempt : AttemptsFor(sample, options, allowed, width)) {
        spread = MatchPicture(rows, attempt, options.threads, chunkRows, decoded.separation);
        made = attempt;
        if (spread) break;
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
    if (holdWhole) {
        decoded.depth = DepthFromSeparation(decoded.separation, decoded.farSeparation,
                                            decoded.nearSeparation, options.threads);
        return decoded;
    }
    decoded.depth = image::GreyImage(width, height);
    MatchInChunks(rows, made.span, made.rule, options.threads, chunkRows,
                  [&](int32_t first, int32_t count, const image::Image<float>& chunk) {
                      WriteDepthRows(chunk, count, decoded.farSeparation, decoded.nearSeparation,
                                     options.threads, decoded.depth, first);
                  });
    return decoded;
}

}  // namespace

DecodedDepth DecodeStereogram(const image::RgbImage& picture, const DecodeOptions& options) {
    ImageRows rows(picture);
    return Decode(rows, options, true);
}

DecodedDepth DecodeStereogram(StereogramRows& rows, const DecodeOptions& options) {
    // Read once when one chunk holds the whole picture, or when it cannot be read again.
    if (!rows.Rereadable() || ChunkRows(rows.Width(), rows.Height(), options.threads,
                                        WorkingBytes(options)) >= rows.Height()) {
        RememberedRows remembered(rows);
        return Decode(remembered, options, false);
    }
    return Decode(rows, options, false);
}

}  // namespace molvex::stereo
