#include "stereo/chain_colours.h"

#include <algorithm>
#include <cstdlib>

#include "stereo/constrained_synthesis.h"

namespace molvex::stereo {
namespace {

// Members come before the pixels they point to, so one pass from the left sees
// every subtree whole before its parent passes it on, and one pass from the right
// hands each root's result back down.
template <typename Index>
void FindLeftmost(const int32_t* same, int32_t count, Index* leftmost) {
    for (int32_t x = 0; x < count; ++x) leftmost[x] = x;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        leftmost[parent] = std::min(leftmost[parent], leftmost[x]);
    }
    // A root's parent is itself, so taking the parent's value leaves it as it is.
    for (int32_t x = count - 1; x >= 0; --x) leftmost[x] = leftmost[same[x]];
}

// Whether the surface under pixel at is nearer than a point of separation span, by
// more than the few pixels a slope changes over one separation.
template <typename Colour>
bool Nearer(const SurfaceRowOf<Colour>& surface, int32_t at, int32_t span) {
    const int32_t wider = surface.shown[at] - span;
    return (surface.crossEyed ? wider : -wider) > 3 * surface.onePixel;
}

template <typename Colour, typename Index>
void ColourFromLeftmost(const int32_t* same, const Colour* own, int32_t count, Index* leftmost,
                        Colour* colour) {
    FindLeftmost(same, count, leftmost);
    for (int32_t x = 0; x < count; ++x) colour[x] = own[leftmost[x]];
}

// From the left, each chain's colour is settled at its leftmost member. Where it
// shows a point only one eye sees, it repeats the pixel that point's separation to
// its left, as the point's own link would have it. Otherwise it repeats the pixel
// its own separation to its left when that pixel lies on the same surface: when
// the surface runs on unbroken to there (a pixel that rounding skipped on a
// slope), or when the point an eye sees there has this one's separation to within
// a pixel (the wall on the far side of a thin wire). What an eye sees there is
// told by the links, not by the depth under the pixel: past a wide near shape the
// depth map says wall where the eyes see the shape (stacked text 0.956 to 0.962
// within 1 px on the quality benchmark).
//
// Anything else would repeat another surface's colours at this one's separation,
// an echo that reads as depth, so the pixel needs colours that repeat nowhere
// near. A point only one eye sees lies just past a near edge, and the pixel its
// separation to the left may show the near shape: copied, the shape's texture
// would repeat one far separation to its right, a ghost of the shape in the
// wall. The pattern's own pixel is no better where the pattern repeats across the
// row: it matches its neighbour one pattern width away, and a depth of that
// separation shows. So such a pixel shows the pattern's pixel two rows on, which
// looks like the pattern around it but repeats nothing along the row (stacked
// text 0.964 to 0.991, gears 0.988 to 0.999, a 12-px pole 0.968 to 0.997, thin
// wires 0.968 to 0.976; pamstereogram 0.976, 0.991, 0.970, 0.969). Pixels from
// half the pattern's height away measured no better, and drew the outline of
// the hidden shape in a pattern of bands. Random dots repeat nothing along the
// row anyway; there even the wall behind a thin wire takes fresh dots, since a
// copy across the wire makes the wire look transparent at its edges (pole 0.997
// to 1.000, stacked text 0.982 to 0.999). Where the pattern is as wide as the
// surface's separation, its own pixel continues the surface, and a pixel seen by
// both eyes shows it (1-px hair on a far wall 0.9340 to 0.9351; next to a point
// only one eye sees, the same made a near edge look transparent). The first
// repeat of each row shows the pattern.
template <typename Colour, typename Index>
void ColourContinued(const int32_t* same, const Colour* own, const SurfaceRowOf<Colour>& surface,
                     int32_t count, Index* leftmost, Colour* colour) {
    FindLeftmost(same, count, leftmost);
    const int32_t* span = surface.span;
    const int32_t* steps = surface.steps;
    // Random dots as wide as the row repeat nothing along it.
    const bool ownRepeats = surface.patternSpan < count;
    for (int32_t x = 0; x < count; ++x) {
        const auto first = static_cast<int32_t>(leftmost[x]);
        if (first != x) {
            colour[x] = colour[first];
            continue;
        }
        const bool seenByOneEye = span[x] < 0;
        const int32_t reach = seenByOneEye ? -span[x] : span[x];
        const int32_t from = x - reach;
        if (reach == 0 || from < 0) {
            colour[x] = own[x];
            continue;
        }
        const bool sameSurface =
            steps[from] == steps[x] ||
            (ownRepeats && std::abs(surface.shown[from] - surface.ownSpan[x]) <= surface.onePixel);
        const bool copies =
            from < x && (seenByOneEye ? !Nearer(surface, from, reach) : sameSurface);
        const bool ownFits = !seenByOneEye && ownRepeats &&
                             std::abs(reach - surface.patternSpan) <= surface.onePixel;
        colour[x] = copies ? colour[from] : (ownFits ? own[x] : surface.elsewhere[x]);
    }
}

// A majority vote that merges: each subtree holds a candidate colour and its lead
// over all others, and a parent takes on its members' votes one subtree at a time.
// A colour shown by more than half of a chain's members survives every merge. A
// vote is packed as lead x 2^bits + colour, the colour's bits 8 or 24, so that a
// merge is one load and one store.
template <typename Colour>
void ColourByMajority(const int32_t* same, const Colour* own, int32_t count,
                      ChainVote<Colour>* vote, Colour* colour) {
    using Vote = ChainVote<Colour>;
    constexpr Vote kOne = Vote{1} << (sizeof(Colour) == 1 ? 8 : 24);
    constexpr Vote kColour = kOne - 1;
    for (int32_t x = 0; x < count; ++x) vote[x] = kOne + own[x];
    // Leads are multiples of kOne and colours lie below it, so adding or taking a lead
    // from a vote keeps the vote's colour, and a difference falls below zero exactly
    // when the lead taken away is the greater. Every outcome is worked out and one
    // kept, as whether two votes agree is as good as random where chains cross a
    // shape.
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        const Vote mine = vote[x], theirs = vote[parent];
        const Vote together = theirs + (mine & ~kColour);
        const Vote theirsLeft = theirs - (mine & ~kColour);
        const Vote mineLeft = mine - (theirs & ~kColour);
        const Vote against = theirsLeft < 0 ? mineLeft : theirsLeft;
        const bool agree = ((mine ^ theirs) & kColour) == 0;
        const Vote merged = agree ? together : against;
        vote[parent] = parent == x ? theirs : merged;
    }
    for (int32_t x = count - 1; x >= 0; --x) {
        const int32_t parent = same[x];
        colour[x] = parent == x ? static_cast<Colour>(vote[x] & kColour) : colour[parent];
    }
}

}  // namespace

template <typename Colour>
void ColourChains(const int32_t* same, const Colour* own, const SurfaceRowOf<Colour>& surface,
                  int32_t count, Coherence coherence, ChainVote<Colour>* vote, Colour* colour) {
    switch (coherence) {
        case Coherence::kFixed:
            ColourFromLeftmost(same, own, count, vote, colour);
            break;
        case Coherence::kSteady:
            ColourByMajority(same, own, count, vote, colour);
            break;
        case Coherence::kContinued:
            ColourContinued(same, own, surface, count, vote, colour);
            break;
    }
}

template void ColourChains(const int32_t*, const uint8_t*, const SurfaceRowOf<uint8_t>&, int32_t,
                           Coherence, int32_t*, uint8_t*);
template void ColourChains(const int32_t*, const uint32_t*, const SurfaceRowOf<uint32_t>&, int32_t,
                           Coherence, int64_t*, uint32_t*);

}  // namespace molvex::stereo
