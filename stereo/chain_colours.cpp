#include "stereo/chain_colours.h"

#include <algorithm>

#include "stereo/constrained_synthesis.h"

namespace molvex::stereo {
namespace {

// Members come before the pixels they point to, so one pass from the left sees
// every subtree whole before its parent passes it on, and one pass from the right
// hands each root's result back down.
void FindLeftmost(const int32_t* same, int32_t count, int32_t* leftmost) {
    for (int32_t x = 0; x < count; ++x) leftmost[x] = x;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        leftmost[parent] = std::min(leftmost[parent], leftmost[x]);
    }
    // A root's parent is itself, so taking the parent's value leaves it as it is.
    for (int32_t x = count - 1; x >= 0; --x) leftmost[x] = leftmost[same[x]];
}

void ColourFromLeftmost(const int32_t* same, const uint8_t* own, int32_t count, int32_t* leftmost,
                        uint8_t* colour) {
    FindLeftmost(same, count, leftmost);
    for (int32_t x = 0; x < count; ++x) colour[x] = own[leftmost[x]];
}

// From the left, each chain's colour is settled at its leftmost member, which
// repeats the pixel one separation to its left (already coloured), as if a link of
// the surface it shows reached it: its own depth's, or, where it shows a point
// that only one eye sees, that point's. The first repeat shows the pattern.
void ColourContinued(const int32_t* same, const uint8_t* own, const int32_t* span, int32_t count,
                     int32_t* leftmost, uint8_t* colour) {
    FindLeftmost(same, count, leftmost);
    for (int32_t x = 0; x < count; ++x) {
        const int32_t first = leftmost[x];
        if (first == x) {
            const int32_t from = x - span[x];
            colour[x] = from >= 0 && from < x ? colour[from] : own[x];
        } else {
            colour[x] = colour[first];
        }
    }
}

// A majority vote that merges: each subtree holds a candidate colour and its lead
// over all others, and a parent takes on its members' votes one subtree at a time.
// A colour shown by more than half of a chain's members survives every merge. A
// vote is packed as lead x 256 + colour, so that a merge is one load and one store.
void ColourByMajority(const int32_t* same, const uint8_t* own, int32_t count, int32_t* vote,
                      uint8_t* colour) {
    constexpr int32_t kOne = 256;
    for (int32_t x = 0; x < count; ++x) vote[x] = kOne + own[x];
    // Leads are multiples of 256 and colours lie below it, so adding or taking a lead
    // from a vote keeps the vote's colour, and a difference falls below zero exactly
    // when the lead taken away is the greater. Every outcome is worked out and one
    // kept, as whether two votes agree is as good as random where chains cross a
    // shape.
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        const int32_t mine = vote[x], theirs = vote[parent];
        const int32_t together = theirs + (mine & ~0xFF);
        const int32_t theirsLeft = theirs - (mine & ~0xFF);
        const int32_t mineLeft = mine - (theirs & ~0xFF);
        const int32_t against = theirsLeft < 0 ? mineLeft : theirsLeft;
        const bool agree = ((mine ^ theirs) & 0xFF) == 0;
        const int32_t merged = agree ? together : against;
        vote[parent] = parent == x ? theirs : merged;
    }
    for (int32_t x = count - 1; x >= 0; --x) {
        const int32_t parent = same[x];
        colour[x] = parent == x ? static_cast<uint8_t>(vote[x]) : colour[parent];
    }
}

}  // namespace

void ColourChains(const int32_t* same, const uint8_t* own, const int32_t* span, int32_t count,
                  Coherence coherence, int32_t* vote, uint8_t* colour) {
    switch (coherence) {
        case Coherence::kFixed:
            ColourFromLeftmost(same, own, count, vote, colour);
            break;
        case Coherence::kSteady:
            ColourByMajority(same, own, count, vote, colour);
            break;
        case Coherence::kContinued:
            ColourContinued(same, own, span, count, vote, colour);
            break;
    }
}

}  // namespace molvex::stereo
