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
    // Written without branches: whether two votes agree is as good as random.
    for (int32_t x = 0; x < count; ++x) {
        const int32_t parent = same[x];
        const int32_t mine = vote[x], theirs = vote[parent];
        const int32_t mineLead = mine & ~0xFF, theirLead = theirs & ~0xFF;
        const bool agree = ((mine ^ theirs) & 0xFF) == 0;
        const int32_t merged = agree                  ? theirs + mineLead
                               : mineLead > theirLead ? mine - theirLead
                                                      : theirs - mineLead;
        vote[parent] = parent == x ? theirs : merged;
    }
    for (int32_t x = count - 1; x >= 0; --x) {
        const int32_t parent = same[x];
        colour[x] = parent == x ? static_cast<uint8_t>(vote[x]) : colour[parent];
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
