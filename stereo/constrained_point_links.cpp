#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "stereo/constrained_synthesis.h"
#include "stereo/row_links.h"

namespace molvex::stereo {

// The links of a row whose points all stand alone (every row at N = 1, and the
// oversampled rows no pixel of which is drawn whole) into same_, and what each pixel
// shows for the colouring: the links LinkWholePixels makes of single points, in half
// the instructions. The offsets are looked up by level in a table small enough to
// stay in a core's cache, rather than copied to the row and read back; hiding and
// steps in depth are looked for only near large gaps in level, where alone they can
// be; the points whose images cannot lie off the picture skip those tests; and the
// colourings other than kContinued skip the surface's arrays, which only that
// colouring reads. At 1920 x 1080 on one thread (the benchmark's sphere in a torus)
// the linking took 219 M instructions in the loop shared with whole pixels, 109 M
// here, and the whole run 299 M against 191 M; at 4096 x 4096 the run takes 12 to
// 17% less time.
namespace {

constexpr uint8_t kHiddenFromLeft = 1, kHiddenFromRight = 2;

// Which eyes cannot see the points first to end, into hidden; see row_links.h. A
// point x' hides x from the right eye when x' + drawnAt' < x + drawnAt, so x' - x is
// less than the two drawnAt apart, at most reach; the running extremes start reach
// points beyond the stretch and find what the whole row's would. (Rounding a sum
// to double keeps its order, so what is hidden in double is hidden exactly too.)
void MarkHidden(const int32_t* level, const LinkReach* reachOfLevel, std::ptrdiff_t first,
                std::ptrdiff_t end, std::ptrdiff_t wide, std::ptrdiff_t reach, uint8_t* hidden) {
    // From the right: nearest = min over x' > x of x' + drawnAt[x'].
    double nearest = std::numeric_limits<double>::infinity();
    for (std::ptrdiff_t x = std::min(wide, end + reach) - 1; x >= first; --x) {
        const double drawnRight =
            static_cast<double>(x) + static_cast<double>(reachOfLevel[level[x]].drawnAt);
        if (x < end) hidden[x] = drawnRight > nearest ? kHiddenFromRight : 0;
        nearest = std::min(nearest, drawnRight);
    }
    // From the left: furthest = max over x' < x of x' - drawnAt[x'].
    double furthest = -std::numeric_limits<double>::infinity();
    for (std::ptrdiff_t x = std::max<std::ptrdiff_t>(0, first - reach); x < end; ++x) {
        const double drawnLeft =
            static_cast<double>(x) - static_cast<double>(reachOfLevel[level[x]].drawnAt);
        if (x >= first && drawnLeft < furthest) hidden[x] |= kHiddenFromLeft;
        furthest = std::max(furthest, drawnLeft);
    }
}

// The stretches of a row in which points may hide others, in order and apart: those
// around each block of points with a gap in level between neighbours, reach points
// to either side, joined where they meet.
void FindHidingStretches(const int32_t* level, std::ptrdiff_t wide, int32_t gap,
                         std::ptrdiff_t reach,
                         std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>& stretches) {
    constexpr std::ptrdiff_t kBlock = 64;
    stretches.clear();
    std::ptrdiff_t first = 0, end = 0;  // the stretch still open
    for (std::ptrdiff_t block = 0; block + 1 < wide; block += kBlock) {
        const std::ptrdiff_t blockEnd = std::min<std::ptrdiff_t>(block + kBlock, wide - 1);
        int32_t gaps = 0;
        for (std::ptrdiff_t x = block; x < blockEnd; ++x)
            gaps |= DifferBy(level[x + 1], level[x], gap - 1);
        if (!gaps) continue;
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, block - reach);
        const std::ptrdiff_t to = std::min<std::ptrdiff_t>(wide, blockEnd + 1 + reach);
        if (from > end) {
            if (end > first) stretches.emplace_back(first, end);
            first = from;
        }
        end = to;
    }
    if (end > first) stretches.emplace_back(first, end);
}

}  // namespace

template <bool kContinued>
int64_t ConstrainedRowBuilder::LinkSinglePoints(const float* z) {
    const int32_t wide = width_ * oversample_;
    const SeparationTable& table = *separations_;
    const LinkReach* reachOfLevel = table.Levels();
    const LinkPair* pairOfLevel = table.Pairs();
    const bool crossEyed = table.CrossEyed();
    int32_t* level = level_.data();
    int32_t* same = same_.data();
    int32_t* span = span_.data();
    int32_t* ownSpan = ownSpan_.data();
    int32_t* shown = shown_.data();
    int32_t* steps = steps_.data();
    uint8_t* hiddenFrom = hiddenFrom_.data();
    // A loop of its own, so that the compiler takes several depths at once (four
    // levels in seven instructions, in whole words, which need no packing).
    for (int32_t x = 0; x < wide; ++x) level[x] = SeparationTable::Level(z[x]);

    // Most of a row lies far from any step in depth, where no point is hidden (see
    // HidingGap). The benchmark's sphere in a torus has less than one such gap a row.
    std::fill_n(hiddenFrom, wide, 0);
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>& stretches = hidingStretches_;
    const std::ptrdiff_t reach = table.HidingReach();
    FindHidingStretches(level, wide, table.HidingGap(), reach, stretches);
    for (const auto& [from, to] : stretches)
        MarkHidden(level, reachOfLevel, from, to, wide, reach, hiddenFrom);

    if (kContinued) {
        // Counted from the right, where fewer values are live than in the links. A
        // step (spans more than four points apart) puts the two points' drawn
        // positions more than a point apart, so steps too lie only in the stretches
        // searched for hiding; elsewhere the count stands still.
        int32_t stepsSoFar = 0;
        const auto fillSurface = [&]<bool kMayStep>(std::ptrdiff_t from, std::ptrdiff_t to) {
            int32_t next =
                to > from ? pairOfLevel[level[to - 1]].left + pairOfLevel[level[to - 1]].right : 0;
            for (std::ptrdiff_t x = to - 1; x >= from; --x) {
                const LinkPair& point = pairOfLevel[level[x]];
                const int32_t here = point.left + point.right;
                if (kMayStep) {
                    stepsSoFar += DifferBy(next, here, kStepLimit);
                    next = here;
                }
                steps[x] = stepsSoFar;
                // Until the links say otherwise, every pixel shows its own surface.
                ownSpan[x] = span[x] = shown[x] = here;
            }
        };
        std::ptrdiff_t quietTo = wide;
        for (auto stretch = stretches.rbegin(); stretch != stretches.rend(); ++stretch) {
            fillSurface.template operator()<false>(stretch->second, quietTo);
            fillSurface.template operator()<true>(stretch->first, stretch->second);
            quietTo = stretch->first;
        }
        fillSurface.template operator()<false>(0, quietTo);
    }

    const auto drawnAtOf = [&](int32_t at) { return reachOfLevel[level[at]].drawnAt; };
    int64_t hidden = 0;
    // The last link made: left to right = left + lastSpan.
    std::ptrdiff_t lastLeft = -2;
    int32_t lastSpan = 0;
    // Points from begin to end; with kNearEdge, points whose other image may lie off
    // the picture, and with kMayHide, points in a stretch searched for hiding. The
    // others (most of a row) are spared those tests.
    const auto linkPoints = [&]<bool kNearEdge, bool kMayHide>(std::ptrdiff_t begin,
                                                               std::ptrdiff_t end) {
        for (std::ptrdiff_t x = begin; x < end; ++x) {
            // Kept in locals: the stores below could alias the table.
            const LinkPair& point = pairOfLevel[level[x]];
            const int32_t reachLeft = point.left, reachRight = point.right;
            const int32_t here = reachLeft + reachRight;
            const std::ptrdiff_t left = x - reachLeft;
            const std::ptrdiff_t right = x + reachRight;
            if (kNearEdge && (left < 0 || right >= wide || left == right)) {
                // A point whose other image lies off the picture: its pixel belongs
                // to the first repeat and shows the pattern, as a copy at the depth
                // under it would repeat a colour that already repeats at this
                // point's separation (fractal terrain 0.9993 to 0.9999 within 1 px,
                // and at --oversample=4 0.9958 to 0.9999).
                if (kContinued && left < 0 && right < wide) span[right] = 0;
                continue;
            }
            if (const uint8_t eyes = kMayHide ? hiddenFrom[x] : 0) {
                // The one eye that sees the point sees it at a pixel no link of its
                // own reaches: that pixel continues this point's surface.
                if (kContinued && eyes != (kHiddenFromLeft | kHiddenFromRight)) {
                    const bool seenFromLeft = eyes == kHiddenFromRight;
                    const std::ptrdiff_t seenAt = (seenFromLeft != crossEyed) ? left : right;
                    span[seenAt] = -here;
                    shown[seenAt] = here;
                }
                ++hidden;
                continue;
            }
            // Most points link the pixels just right of the last link's, at its
            // span; none of the cases below can hold for them.
            if (left != lastLeft + 1 || here != lastSpan) [[unlikely]] {
                const std::ptrdiff_t lastRight = lastLeft + lastSpan;
                // A pixel that rounding skipped between two right partners shows the
                // surface of the points beside it, whose separation may differ from
                // that of the depth straight under it by several pixels on a steep
                // slope; on a steep rise, the surface between the two points tells
                // which left partner it repeats (see LinkWholePixels for the
                // figures). Pixels that rounding skipped between two left partners
                // are the images of the surface between this point and the last, and
                // the other eye sees it where the right partners skipped a pixel too,
                // or at the right partner they share: there they are linked. Neither
                // can be the near edge's case below, whose left partners coincide.
                if (right == lastRight + 2) {
                    if (kContinued) {
                        const auto at = static_cast<int32_t>(x);
                        const int32_t skipped =
                            RisesSteeply(drawnAtOf, at, 1)
                                ? SpanBetween(drawnAtOf, at, static_cast<int32_t>(right - 1), 1)
                                : here;
                        if (span[right - 1] >= 0) span[right - 1] = skipped;
                    }
                    if (kContinued && left == lastLeft + 2 && lastSpan == here) {
                        shown[left - 1] = shown[right - 1] = here;
                        JoinChains(same, left - 1, right - 1);
                    }
                } else if (kContinued && right == lastRight && left == lastLeft + 2) {
                    shown[left - 1] = shown[right] = here;
                    JoinChains(same, left - 1, right);
                }
                // The first point the left eye sees past a near edge may round to
                // the left partner of the last near point. Joined through it, the
                // near chain and the far one would take one colour, and the near
                // surface would repeat at the far one's separation, an echo that
                // reads as a third depth; the far point gives its link up instead
                // (stacked text 0.924 to 0.926, steps 0.980 to 0.984 within 1 px on
                // the quality benchmark). Sharing a right partner at a step is rarer
                // and measured no better alone.
                if (left == lastLeft && DifferBy(here, lastSpan, kStepLimit)) continue;
            }
            lastLeft = left;
            lastSpan = here;
            if (kContinued) shown[left] = shown[right] = here;
            JoinChains(same, left, right);
        }
    };
    // No point past the most any reaches to its left, and short of the most any
    // reaches to its right, has an image off the picture.
    const std::ptrdiff_t safeBegin =
        table.LeastSpan() > 0 ? std::min<std::ptrdiff_t>(table.MostLeft(), wide) : wide;
    const std::ptrdiff_t safeEnd = std::max<std::ptrdiff_t>(safeBegin, wide - table.MostRight());
    linkPoints.template operator()<true, true>(0, safeBegin);
    std::ptrdiff_t at = safeBegin;
    for (const auto& [from, to] : stretches) {
        const std::ptrdiff_t loudFrom = std::clamp(from, at, safeEnd);
        const std::ptrdiff_t loudTo = std::clamp(to, at, safeEnd);
        linkPoints.template operator()<false, false>(at, loudFrom);
        linkPoints.template operator()<false, true>(loudFrom, loudTo);
        at = loudTo;
    }
    linkPoints.template operator()<false, false>(at, safeEnd);
    linkPoints.template operator()<true, true>(safeEnd, wide);
    return hidden;
}

template int64_t ConstrainedRowBuilder::LinkSinglePoints<false>(const float* z);
template int64_t ConstrainedRowBuilder::LinkSinglePoints<true>(const float* z);

}  // namespace molvex::stereo
