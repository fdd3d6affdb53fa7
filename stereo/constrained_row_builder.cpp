#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "stereo/chain_colours.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/oversampled_row.h"
#include "stereo/row_links.h"

namespace molvex::stereo {
namespace {
void CheckSettings(int32_t width, const SynthesisSettings& settings, PatternView pattern) {
    const int n = settings.oversample;
    if (n != 1 && n != 2 && n != 4 && n != 8)
        throw std::invalid_argument("oversample must be 1, 2, 4 or 8");
    if (width <= 0) throw std::invalid_argument("a row needs at least one pixel");
    if (pattern.Empty()) throw std::invalid_argument("the pattern is empty");
    const ViewingModel& model = settings.model;
    if (!(model.farSeparation >= 1 && model.farSeparation <= 1e6))
        throw std::invalid_argument("the far separation must be 1 px or more");
    if (!(model.depthOfField >= 0 && model.depthOfField <= 1))
        throw std::invalid_argument("the depth of field must be 0..1");
}

uint32_t Packed(image::Rgb8 c) {
    return c.r | uint32_t{c.g} << 8 | uint32_t{c.b} << 16;
}

// Each channel in its own 16 bits, so that N colours add up in one sum.
uint64_t Spread(image::Rgb8 c) {
    return c.r | uint64_t{c.g} << 16 | uint64_t{c.b} << 32;
}

uint64_t Spread(uint32_t packed) {
    return (packed & 0xFF) | uint64_t{(packed >> 8) & 0xFF} << 16 |
           uint64_t{(packed >> 16) & 0xFF} << 32;
}

template <typename Colour>
void SizeRows(size_t wide, std::vector<Colour>& own, std::vector<Colour>& elsewhere,
              std::vector<Colour>& colour, std::vector<ChainVote<Colour>>& vote) {
    own.resize(wide);
    elsewhere.resize(wide);
    colour.resize(wide);
    vote.resize(wide);
}

}  // namespace

ConstrainedRowBuilder::ConstrainedRowBuilder(int32_t width, const SynthesisSettings& settings,
                                             PatternView pattern)
    : width_(width),
      oversample_(settings.oversample),
      coherence_(settings.coherence),
      pattern_(pattern),
      farSeparationPx_(static_cast<int32_t>(std::ceil(settings.model.farSeparation))) {
    CheckSettings(width, settings, pattern);
    separations_ = SharedSeparationTable(settings.model, settings.oversample, settings.crossEyed);
    const auto wide = static_cast<size_t>(width) * static_cast<size_t>(oversample_);
    if (oversample_ > 1) {
        wideDepth_.resize(wide);
        whole_.resize(wide);
        reach_.resize(wide);
    }
    level_.resize(wide);
    hiddenFrom_.resize(wide);
    steps_.resize(wide);
    ownSpan_.resize(wide);
    shown_.resize(wide);
    hiddenFromRight_.resize(wide);
    span_.resize(wide);
    same_.resize(wide);
    if (pattern.indexed) {
        SizeRows(wide, indexed_.own, indexed_.elsewhere, indexed_.colour, indexed_.vote);
        for (size_t i = 0; i < packedPalette_.size(); ++i)
            packedPalette_[i] = Spread(pattern.indexed->palette.colours[i]);
    } else {
        SizeRows(wide, colours_.own, colours_.elsewhere, colours_.colour, colours_.vote);
    }
}

const SynthesisStats& ConstrainedRowBuilder::Stats() const {
    return stats_;
}

// Each point's own pattern pixel: the pattern row tiled across, each pixel N times;
// and the same of the pattern's row two rows on, for the pixels that must repeat
// nothing along the row: near enough to look like the pattern around it, far
// enough not to match it (a pattern one or two rows high has only its own rows).
template <typename Colour>
void ConstrainedRowBuilder::OwnPatternRow(int32_t y, ChainRows<Colour>& rows) {
    const int32_t height = pattern_.Height();
    const int32_t wide = width_ * oversample_;
    const int32_t tile = std::min(wide, pattern_.Width() * oversample_);
    const auto tileRow = [&](int32_t patternY, std::vector<Colour>& row) {
        if constexpr (sizeof(Colour) == 1) {
            const uint8_t* from = pattern_.indexed->indices.Row(patternY);
            for (int32_t x = 0; x < tile; ++x) row[static_cast<size_t>(x)] = from[x / oversample_];
        } else {
            const image::Rgb8* from = pattern_.colours->Row(patternY);
            for (int32_t x = 0; x < tile; ++x)
                row[static_cast<size_t>(x)] = Packed(from[x / oversample_]);
        }
        for (int32_t x = tile; x < wide; x += tile)
            std::copy_n(row.begin(), std::min(tile, wide - x), row.begin() + x);
    };
    tileRow(y % height, rows.own);
    tileRow((y + 2) % height, rows.elsewhere);
}

template <typename Colour>
void ConstrainedRowBuilder::BuildChains(int32_t y, const float* depthRow, int32_t rowsAround,
                                        ChainRows<Colour>& rows, Colour* colour) {
    const int32_t wide = width_ * oversample_;
    const float* z = depthRow;
    bool wholePixels = false;
    if (oversample_ > 1) {
        InterpolateWideDepth(depthRow, width_, oversample_, wideDepth_.data());
        z = wideDepth_.data();
        // A step's hidden points and the pixels that show them lie within one far
        // separation of it, and so do the links they change. The own spans hold the
        // pixels' separations until the links fill them in.
        wholePixels = MarkWholePixels(depthRow, width_, oversample_, separations_->Pairs(),
                                      farSeparationPx_, ownSpan_.data(), whole_.data());
        if (rowsAround > 0)
            wholePixels = stepsAcross_.Mark(y, depthRow, width_, rowsAround, oversample_,
                                            separations_->Pairs(), whole_.data());
    }
    std::iota(same_.begin(), same_.end(), 0);
    // The continued colouring's links are its own loop: the rules only it takes
    // would otherwise be tested at every point of every row.
    const bool continued = coherence_ == Coherence::kContinued;
    const int64_t hidden =
        wholePixels
            ? (continued ? LinkWholePixels<true>(z, depthRow) : LinkWholePixels<false>(z, depthRow))
            : (continued ? LinkSinglePoints<true>(z) : LinkSinglePoints<false>(z));

    OwnPatternRow(y, rows);
    const SurfaceRowOf<Colour> surface{span_.data(),
                                       ownSpan_.data(),
                                       steps_.data(),
                                       shown_.data(),
                                       rows.elsewhere.data(),
                                       oversample_,
                                       separations_->CrossEyed(),
                                       pattern_.Width() * oversample_};
    ColourChains(same_.data(), rows.own.data(), surface, wide, coherence_, rows.vote.data(),
                 colour);

    stats_.pixels += width_;
    stats_.points += wide;
    stats_.hiddenFromOneEye += hidden;
}

// An oversampled row with pixels drawn whole: the pixels whole_ marks are taken a
// pixel at a time: their N points link as one, their depth is the pixel's own, and
// they are seen or hidden as the pixel's centre is, so that such a pixel is drawn as
// at N = 1. The other points are taken one at a time, as LinkSinglePoints takes them.
template <bool kContinued>
int64_t ConstrainedRowBuilder::LinkWholePixels(const float* z, const float* depthRow) {
    const int32_t wide = width_ * oversample_;
    const int n = oversample_;
    int32_t* same = same_.data();
    const LinkReach* reachOfLevel = separations_->Levels();
    const LinkReach* wholeOfLevel = separations_->WholeLevels();
    const bool crossEyed = separations_->CrossEyed();
    int32_t* span = span_.data();
    int32_t* ownSpan = ownSpan_.data();
    int32_t* shown = shown_.data();
    LinkReach* reachOf = reach_.data();
    uint8_t* hiddenFromRight = hiddenFromRight_.data();
    const uint8_t* whole = whole_.data();
    const auto drawnAtOf = [&](int32_t at) { return reachOf[at].drawnAt; };
    // How far a point of a whole pixel lies right of the pixel's centre, in points.
    const auto pastCentre = [n](int32_t x) {
        return static_cast<double>(x & (n - 1)) - static_cast<double>(n - 1) / 2;
    };
    // From the right: nearest = min over x' > x of x' + drawnAt[x']; see row_links.h.
    // In double, x + drawnAt is exact (a float's 24 bits beside a row's 15 or so),
    // and the running extreme costs one dependent instruction a point.
    double nearest = std::numeric_limits<double>::infinity();
    for (int32_t x = wide - 1; x >= 0; --x) {
        const bool drawnWhole = whole[x] != 0;
        const LinkReach reach = drawnWhole ? wholeOfLevel[SeparationTable::Level(depthRow[x / n])]
                                           : reachOfLevel[SeparationTable::Level(z[x])];
        const double drawnRight =
            x + static_cast<double>(reach.drawnAt) - (drawnWhole ? pastCentre(x) : 0);
        reachOf[x] = reach;
        ownSpan[x] = reach.left + reach.right;
        hiddenFromRight[x] = drawnRight > nearest;
        nearest = std::min(nearest, drawnRight);
    }
    std::copy_n(ownSpan, wide, span);
    std::copy_n(ownSpan, wide, shown);
    // From the left: furthest = max over x' < x of x' - drawnAt[x'].
    double furthest = -std::numeric_limits<double>::infinity();
    int64_t hidden = 0;
    int32_t* steps = steps_.data();
    int32_t stepsSoFar = 0;
    int32_t lastRight = -2, lastLeft = -2, lastSpan = 0;
    constexpr bool continued = kContinued;
    int32_t previous = ownSpan[0];
    // The points taken together: a whole pixel's N, or one.
    int32_t unit = 1;
    for (int32_t x = 0; x < wide; x += unit) {
        unit = whole[x] ? n : 1;
        const LinkReach reach = reachOf[x];
        // Kept in locals: the stores below could alias these arrays.
        const int32_t here = ownSpan[x];
        stepsSoFar += std::abs(here - previous) > kStepLimit * unit;
        previous = here;
        const auto drawnLeft = [&](int32_t at) {
            return at - static_cast<double>(reachOf[at].drawnAt) - (unit > 1 ? pastCentre(at) : 0);
        };
        const bool seenFromLeft = !(drawnLeft(x) < furthest);
        for (int32_t i = 0; i < unit; ++i) {
            steps[x + i] = stepsSoFar;
            furthest = std::max(furthest, drawnLeft(x + i));
        }
        const int32_t left = x - reach.left;
        const int32_t right = x + reach.right;
        if (left < 0 || right >= wide || left == right) {
            // A point whose other image lies off the picture: its pixel belongs to
            // the first repeat and shows the pattern, as a copy at the depth under
            // it would repeat a colour that already repeats at this point's
            // separation (fractal terrain 0.9993 to 0.9999 within 1 px, and at
            // --oversample=4 0.9958 to 0.9999).
            if (left < 0 && right < wide) std::fill_n(span + right, unit, 0);
            continue;
        }
        const bool seenFromRight = !hiddenFromRight[x];
        if (!seenFromLeft || !seenFromRight) {
            // The one eye that sees the point sees it at a pixel no link of its own
            // reaches: that pixel continues this point's surface.
            const int32_t seenAt = (seenFromLeft != crossEyed) ? left : right;
            if (seenFromLeft || seenFromRight) {
                std::fill_n(span + seenAt, unit, -(reach.left + reach.right));
                std::fill_n(shown + seenAt, unit, here);
            }
            hidden += unit;
            continue;
        }
        // A pixel that rounding skipped between two right partners shows the surface
        // of the points beside it, whose separation may differ from that of the depth
        // straight under it by several pixels on a steep slope. On a steep rise, as
        // just inside a sphere's rim where it turns away towards the floor behind
        // it, the surface between the two points tells which left partner it repeats
        // (the sphere 0.9932 to 0.9939 within 1 px for random dots on the quality
        // benchmark, pamstereogram 0.9938; 0.9936 to 0.9943 with a picture pattern;
        // at --oversample=4 0.9931 to 0.9938 and 0.9935 to 0.9942). Where the two
        // share their left partner the answer is that partner however gentle the
        // rise, but taken there too it gained nothing more.
        if (right == lastRight + unit + 1) {
            const int32_t skipped = RisesSteeply(drawnAtOf, x, unit)
                                        ? SpanBetween(drawnAtOf, x, right - unit, unit)
                                        : here;
            for (int32_t i = right - unit; i < right; ++i)
                if (span[i] >= 0) span[i] = skipped;
            // Pixels that rounding skipped between two left partners are the images of
            // the surface between this point and the last, and the other eye sees it
            // where the right partners skipped a pixel too, or at the right partner
            // they share. Where both skip, linked, they keep the surface whole (ramp
            // 0.99993 to 1.00000 within 1 px on the quality benchmark, the depth
            // camera's map 0.9938 to 0.9954); a shared right partner is where a
            // sphere's rim rises from the floor (random dots on the sphere 0.99381 to
            // 0.99387, and ahead of pamstereogram's on each of six seeds, where without
            // it three are behind). The other colourings keep to the links of whole
            // points. Neither can be the near edge's case below, whose left partners
            // coincide, so both are taken here, beside the test of the right ones.
            if (continued && left == lastLeft + unit + 1 && lastSpan == here)
                for (int32_t i = 0; i < unit; ++i) {
                    shown[left - unit + i] = shown[right - unit + i] = here;
                    JoinChains(same, left - unit + i, right - unit + i);
                }
        } else if (continued && right + unit - 1 == lastRight && left == lastLeft + unit + 1) {
            for (int32_t i = 0; i < unit; ++i) {
                shown[left - unit + i] = shown[right + i] = here;
                JoinChains(same, left - unit + i, right + i);
            }
        }
        // The first point the left eye sees past a near edge may round to the left
        // partner of the last near point. Joined through it, the near chain and the
        // far one would take one colour, and the near surface would repeat at the
        // far one's separation, an echo that reads as a third depth; the far point
        // gives its link up instead (stacked text 0.924 to 0.926, steps 0.980 to
        // 0.984 within 1 px on the quality benchmark). Sharing a right partner at
        // a step is rarer and measured no better alone.
        if (left + unit - 1 == lastLeft && std::abs(here - lastSpan) > kStepLimit * unit) continue;
        lastRight = right + unit - 1;
        lastLeft = left + unit - 1;
        lastSpan = here;
        for (int32_t i = 0; i < unit; ++i) {
            shown[left + i] = shown[right + i] = here;
            JoinChains(same, left + i, right + i);
        }
    }
    return hidden;
}

void ConstrainedRowBuilder::Build(int32_t y, const float* z, uint8_t* indices) {
    // An oversampled row would not fit in width indices.
    if (oversample_ != 1) throw std::invalid_argument("palette indices need oversample 1");
    if (!pattern_.indexed) throw std::invalid_argument("palette indices need a palette pattern");
    BuildChains(y, z, 0, indexed_, indices);
}

// The colours with each channel in its own 16 bits, so that N colours add up in one
// sum; N is a power of two, so the rounded mean is a shift. At N = 1 the mean is the
// chain's colour.
void ConstrainedRowBuilder::Build(int32_t y, const float* z, image::Rgb8* colours,
                                  int32_t rowsAround) {
    const int n = oversample_;
    assert((n & (n - 1)) == 0);
    const int shift = std::countr_zero(static_cast<unsigned>(n));
    const uint64_t half = static_cast<uint64_t>(n / 2) * 0x0000000100010001u;
    const auto average = [&](const auto* colour, const auto& spread) {
        for (int32_t x = 0; x < width_; ++x) {
            uint64_t sum = half;
            for (int k = 0; k < n; ++k) sum += spread(colour[x * n + k]);
            sum >>= shift;
            colours[x] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 16),
                          static_cast<uint8_t>(sum >> 32)};
        }
    };
    if (pattern_.indexed) {
        uint8_t* colour = indexed_.colour.data();
        BuildChains(y, z, rowsAround, indexed_, colour);
        const uint64_t* packed = packedPalette_.data();
        average(colour, [packed](uint8_t index) { return packed[index]; });
    } else {
        uint32_t* colour = colours_.colour.data();
        BuildChains(y, z, rowsAround, colours_, colour);
        average(colour, [](uint32_t c) { return Spread(c); });
    }
}

}  // namespace molvex::stereo
