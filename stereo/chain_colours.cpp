#include "stereo/chain_colours.h"

#include "stereo/constrained_synthesis.h"

namespace molvex::stereo {
namespace {

// Members come before the pixels they point to, so one pass from the left sees
// every subtree whole before its parent passes it on, and one pass from the right
// hands each root's result back down.
void ColourFromLeftmost(const int32_t* same, const uint8_t* own, int32_t count, int32_t* leftmost,
                        uint8_t* colour) {
    for (int32_t x = 0; x < count; ++x) leftmost[x] = x;
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        if (leftmost[x] < leftmost[parent]) leftmost[parent] = leftmost[x];
    }
    for (int32_t x = count - 1; x >= 0; --x) {
        const int32_t parent = same[x];
        if (parent != x) leftmost[x] = leftmost[parent];
        colour[x] = own[leftmost[x]];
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
    // Written as arithmetic on masks: whether two votes agree is as good as random,
    // and the compiler turns a choice between expressions into a branch. Leads are
    // multiples of 256 and colours below it, so a sum or difference of a vote and a
    // lead keeps the vote's colour, and a difference is negative exactly when the
    // lead taken away is the greater.
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        const int32_t mine = vote[x], theirs = vote[parent];
        const int32_t mineLead = mine & ~0xFF, theirLead = theirs & ~0xFF;
        const int32_t together = theirs + mineLead;
        const int32_t theirsLeft = theirs - mineLead;
        const int32_t mineLeft = mine - theirLead;
        const int32_t overturned = theirsLeft >> 31;
        const int32_t against = theirsLeft ^ ((theirsLeft ^ mineLeft) & overturned);
        const int32_t agree = -static_cast<int32_t>(((mine ^ theirs) & 0xFF) == 0);
        const int32_t merged = against ^ ((against ^ together) & agree);
        const int32_t isRoot = -static_cast<int32_t>(parent == x);
        vote[parent] = merged ^ ((merged ^ theirs) & isRoot);
    }
    // Roots come at no pattern a branch could learn; both values are loaded and one
    // kept (a root reads its own colour slot, which it then overwrites).
    for (int32_t x = count - 1; x >= 0; --x) {
        const int32_t parent = same[x];
        const uint8_t fromParent = colour[parent];
        const auto fromVote = static_cast<uint8_t>(vote[x]);
        const auto isRoot = static_cast<uint8_t>(-static_cast<int>(parent == x));
        colour[x] = static_cast<uint8_t>(fromParent ^ ((fromParent ^ fromVote) & isRoot));
    }
}

}  // namespace

void ColourChains(const int32_t* same, const uint8_t* own, int32_t count, Coherence coherence,
                  int32_t* vote, uint8_t* colour) {
    if (coherence == Coherence::kFixed) {
        ColourFromLeftmost(same, own, count, vote, colour);
    } else {
        ColourByMajority(same, own, count, vote, colour);
    }
}

}  // namespace molvex::stereo
