#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "stereo/chain_colours.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/row_links.h"

namespace molvex::stereo {
namespace {
// A step in depth, for the continued colouring: separation jumping by more than
// this many points from one point to the next, which is the same share of a pixel
// per pixel at every N. Steep smooth slopes, such as a sphere near its rim, jump by
// a few points and stay one surface (sphere 0.9917 to 0.9932 within 1 px on the
// quality benchmark, nothing lost elsewhere; 8 breaks real steps apart too late).
constexpr int32_t kStepLimit = 4;

void CheckSettings(int32_t width, const SynthesisSettings& settings,
                   const image::IndexedImage& pattern) {
    const int n = settings.oversample;
    if (n != 1 && n != 2 && n != 4 && n != 8)
        throw std::invalid_argument("oversample must be 1, 2, 4 or 8");
    if (width <= 0) throw std::invalid_argument("a row needs at least one pixel");
    if (pattern.indices.Empty()) throw std::invalid_argument("the pattern is empty");
    const ViewingModel& model = settings.model;
    if (!(model.farSeparation >= 1 && model.farSeparation <= 1e6))
        throw std::invalid_argument("the far separation must be 1 px or more");
    if (!(model.depthOfField >= 0 && model.depthOfField <= 1))
        throw std::invalid_argument("the depth of field must be 0..1");
}

}  // namespace

ConstrainedRowBuilder::ConstrainedRowBuilder(int32_t width, const SynthesisSettings& settings,
                                             const image::IndexedImage& pattern)
    : width_(width),
      oversample_(settings.oversample),
      coherence_(settings.coherence),
      pattern_(&pattern) {
    CheckSettings(width, settings, pattern);
    separations_ = SharedSeparationTable(settings.model, settings.oversample, settings.crossEyed);
    const auto wide = static_cast<size_t>(width) * static_cast<size_t>(oversample_);
    if (oversample_ > 1) wideDepth_.resize(wide);
    reach_.resize(wide);
    steps_.resize(wide);
    ownSpan_.resize(wide);
    shown_.resize(wide);
    hiddenFromRight_.resize(wide);
    span_.resize(wide);
    same_.resize(wide);
    own_.resize(wide);
    elsewhere_.resize(wide);
    chainColour_.resize(wide);
    chainVote_.resize(wide);
    for (size_t i = 0; i < packedPalette_.size(); ++i) {
        const image::Rgb8 c = pattern.palette.colours[i];
        packedPalette_[i] = c.r | uint64_t{c.g} << 16 | uint64_t{c.b} << 32;
    }
}

const SynthesisStats& ConstrainedRowBuilder::Stats() const {
    return stats_;
}

// Point k of pixel x sits at x + (k + 1/2) / N - 1/2, between the two depths
// around it; the ends keep the end depths.
const float* ConstrainedRowBuilder::WideDepth(const float* z) {
    if (oversample_ == 1) return z;
    const int n = oversample_;
    float* wide = wideDepth_.data();
    for (int k = 0; k < n; ++k) {
        const float offset = (static_cast<float>(k) + 0.5f) / static_cast<float>(n) - 0.5f;
        if (offset < 0) {
            wide[k] = z[0];
            for (int32_t x = 1; x < width_; ++x)
                wide[x * n + k] = z[x] + (-offset) * (z[x - 1] - z[x]);
        } else {
            for (int32_t x = 0; x + 1 < width_; ++x)
                wide[x * n + k] = z[x] + offset * (z[x + 1] - z[x]);
            wide[(width_ - 1) * n + k] = z[width_ - 1];
        }
    }
    return wide;
}

// Each point's own pattern pixel: the pattern row tiled across, each pixel N times;
// and the same of the pattern's row two rows on, for the pixels that must repeat
// nothing along the row: near enough to look like the pattern around it, far
// enough not to match it (a pattern one or two rows high has only its own rows).
void ConstrainedRowBuilder::OwnPatternRow(int32_t y) {
    const image::Image<uint8_t>& indices = pattern_->indices;
    const uint8_t* patternRow = indices.Row(y % indices.Height());
    const int32_t wide = width_ * oversample_;
    const int32_t tile = std::min(wide, indices.Width() * oversample_);
    const auto tileRow = [&](const uint8_t* from, std::vector<uint8_t>& row) {
        for (int32_t x = 0; x < tile; ++x) row[static_cast<size_t>(x)] = from[x / oversample_];
        for (int32_t x = tile; x < wide; x += tile)
            std::copy_n(row.begin(), std::min(tile, wide - x), row.begin() + x);
    };
    tileRow(patternRow, own_);
    tileRow(indices.Row((y + 2) % indices.Height()), elsewhere_);
}

void ConstrainedRowBuilder::BuildIndices(int32_t y, const float* depthRow, uint8_t* colour) {
    const int32_t wide = width_ * oversample_;
    const float* z = WideDepth(depthRow);
    int32_t* same = same_.data();
    std::iota(same_.begin(), same_.end(), 0);

    const LinkReach* reachOfLevel = separations_->Levels();
    const bool crossEyed = separations_->CrossEyed();
    int32_t* span = span_.data();
    int32_t* ownSpan = ownSpan_.data();
    int32_t* shown = shown_.data();
    LinkReach* reachOf = reach_.data();
    uint8_t* hiddenFromRight = hiddenFromRight_.data();
    // From the right: least = min over x' > x of (x' + drawnAt[x']) - x; see
    // row_links.h.
    float least = std::numeric_limits<float>::infinity();
    for (int32_t x = wide - 1; x >= 0; --x) {
        const LinkReach reach = reachOfLevel[SeparationTable::Level(z[x])];
        reachOf[x] = reach;
        ownSpan[x] = reach.left + reach.right;
        hiddenFromRight[x] = reach.drawnAt > least;
        least = std::min(least, reach.drawnAt) + 1;
    }
    std::copy_n(ownSpan, wide, span);
    std::copy_n(ownSpan, wide, shown);
    // From the left: beyond = max over x' < x of (x' - drawnAt[x']) - x.
    float beyond = -std::numeric_limits<float>::infinity();
    int64_t hidden = 0;
    int32_t* steps = steps_.data();
    int32_t stepsSoFar = 0;
    int32_t lastRight = -2, lastLeft = -2, lastSpan = 0;
    const bool continued = coherence_ == Coherence::kContinued;
    int32_t previous = ownSpan[0];
    for (int32_t x = 0; x < wide; ++x) {
        const LinkReach reach = reachOf[x];
        // Kept in locals: the stores below could alias these arrays.
        const int32_t here = ownSpan[x];
        stepsSoFar += std::abs(here - previous) > kStepLimit;
        previous = here;
        steps[x] = stepsSoFar;
        const bool seenFromLeft = !(-reach.drawnAt < beyond);
        beyond = std::max(beyond, -reach.drawnAt) - 1;
        const int32_t left = x - reach.left;
        const int32_t right = x + reach.right;
        if (left < 0 || right >= wide || left == right) {
            // A point whose other image lies off the picture: its pixel belongs to
            // the first repeat and shows the pattern, as a copy at the depth under
            // it would repeat a colour that already repeats at this point's
            // separation (fractal terrain 0.9993 to 0.9999 within 1 px, and at
            // --oversample=4 0.9958 to 0.9999).
            if (left < 0 && right < wide) span[right] = 0;
            continue;
        }
        const bool seenFromRight = !hiddenFromRight[x];
        if (!seenFromLeft || !seenFromRight) {
            // The one eye that sees the point sees it at a pixel no link of its own
            // reaches: that pixel continues this point's surface.
            const int32_t seenAt = (seenFromLeft != crossEyed) ? left : right;
            if (seenFromLeft || seenFromRight) {
                span[seenAt] = -(reach.left + reach.right);
                shown[seenAt] = here;
            }
            ++hidden;
            continue;
        }
        // A pixel that rounding skipped between two right partners shows the surface
        // of the points beside it, whose separation may differ from that of the depth
        // straight under it by several pixels on a steep slope.
        if (right == lastRight + 2 && span[right - 1] >= 0) span[right - 1] = here;
        // The first point the left eye sees past a near edge may round to the left
        // partner of the last near point. Joined through it, the near chain and the
        // far one would take one colour, and the near surface would repeat at the
        // far one's separation, an echo that reads as a third depth; the far point
        // gives its link up instead (stacked text 0.924 to 0.926, steps 0.980 to
        // 0.984 within 1 px on the quality benchmark). Sharing a right partner at
        // a step is rarer and measured no better alone.
        if (left == lastLeft && std::abs(here - lastSpan) > kStepLimit) continue;
        // Where rounding skips a pixel on both sides at once, the two skipped pixels
        // are the images of the point between this one and the last: linked, they
        // keep the surface whole there (ramp 0.99993 to 1.00000 within 1 px on
        // the quality benchmark, the depth camera's map 0.9938 to 0.9954). The
        // other colourings keep to the links of whole points.
        if (continued && left == lastLeft + 2 && right == lastRight + 2 && lastSpan == here) {
            shown[left - 1] = shown[right - 1] = here;
            JoinChains(same, left - 1, right - 1);
        }
        lastRight = right;
        lastLeft = left;
        lastSpan = here;
        shown[left] = shown[right] = here;
        JoinChains(same, left, right);
    }

    OwnPatternRow(y);
    const SurfaceRow surface{span,
                             ownSpan,
                             steps,
                             shown,
                             elsewhere_.data(),
                             oversample_,
                             crossEyed,
                             pattern_->indices.Width() * oversample_};
    ColourChains(same, own_.data(), surface, wide, coherence_, chainVote_.data(), colour);

    stats_.pixels += width_;
    stats_.points += wide;
    stats_.hiddenFromOneEye += hidden;
}

void ConstrainedRowBuilder::Build(int32_t y, const float* z, uint8_t* indices) {
    // An oversampled row would not fit in width indices.
    if (oversample_ != 1) throw std::invalid_argument("palette indices need oversample 1");
    BuildIndices(y, z, indices);
}

// The palette with each channel in its own 16 bits, so that N colours add up in
// one sum; N is a power of two, so the rounded mean is a shift. At N = 1 the mean
// is the palette's colour.
void ConstrainedRowBuilder::Build(int32_t y, const float* z, image::Rgb8* colours) {
    uint8_t* colour = chainColour_.data();
    BuildIndices(y, z, colour);
    const int n = oversample_;
    assert((n & (n - 1)) == 0);
    const int shift = std::countr_zero(static_cast<unsigned>(n));
    const uint64_t half = static_cast<uint64_t>(n / 2) * 0x0000000100010001u;
    const uint64_t* packed = packedPalette_.data();
    for (int32_t x = 0; x < width_; ++x) {
        uint64_t sum = half;
        for (int k = 0; k < n; ++k) sum += packed[colour[x * n + k]];
        sum >>= shift;
        colours[x] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 16),
                      static_cast<uint8_t>(sum >> 32)};
    }
}

}  // namespace molvex::stereo
