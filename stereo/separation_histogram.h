#pragma once
// The separations a stereogram's matches fall at, counted in 64ths of a pixel, and the
// ends of the depth range read from them. An end is where the matches gather: the
// outermost pixel-wide stretch of separations that holds a cluster of them, so a small
// shape (a thin pole, a puzzle's answer) keeps its depth however little of the picture
// it covers, while the chance matches spread thinly over the whole search are left out.

#include <cstdint>
#include <vector>

#include "stereo/separation_matching.h"

namespace molvex::stereo {

struct SeparationHistogram {
    double origin = 0;  // the separation at the start of bin 0
    std::vector<int64_t> bins;
    int64_t pixels = 0;   // pixels that could match at every separation searched
    int64_t matched = 0;  // of those, the ones with a clear match
};

SeparationHistogram EmptyHistogram(SeparationSpan span);

// Counts a row of separations (NaN: no clear match) over its columns that can match at
// every separation of the span the histogram was made for.
void CountRow(SeparationHistogram& histogram, const float* row, int32_t width, SeparationSpan span);

// Adds the counts of another histogram of the same span.
void AddCounts(SeparationHistogram& into, const SeparationHistogram& from);

// The fewest matches within a pixel of separation that mark an end: `pixels`, or `share`
// of all the matches when that is more, since chance matches grow with the picture.
// The tail of a plane's matches, spread about it by refinement and noise, holds up to
// `tail` of what the plane's own stretch holds; a cluster holding less within a few
// pixels of a larger one is taken for its tail.
struct ClusterFloor {
    int64_t pixels = 0;
    double share = 0;
    double tail = 0.05;
};

// The ends of the separations matched (each the middle of the outermost cluster) and
// the share of pixels matched.
struct MatchedSpread {
    double low = 0;
    double high = 0;
    double matchedShare = 0;
};
MatchedSpread SpreadOf(const SeparationHistogram& histogram, ClusterFloor floor);

}  // namespace molvex::stereo
