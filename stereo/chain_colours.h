#pragma once
// One colour for each chain of linked pixels, chosen among its members' own pattern
// pixels by the coherence rule.

#include <cstdint>
#include <type_traits>

namespace molvex::stereo {

enum class Coherence;

// What Coherence::kContinued knows of each pixel x of a row (unused otherwise):
// span[x], the separation in points of the surface the pixel shows: its own
// depth's, ownSpan[x], that of the points beside it where rounding skipped it as a
// right partner, minus that of a point only one eye sees there, or 0 where the
// pixel's point has its other image off the picture (the first repeat); steps[x], a
// count of steps in depth (jumps of more than four points in separation from one
// point to the next) from one end of the row, equal for two pixels exactly when
// no step lies between them; shown[x], the separation
// of the point an eye sees at pixel x, as the links say (ownSpan[x] where no link
// reaches it); elsewhere[x], a pattern pixel for x that repeats nothing along the
// row; onePixel, the points to a pixel; crossEyed, whether nearer points have the
// greater separation; patternSpan, the pattern's width in points, the separation
// at which the row's own pattern pixels repeat (none within a row no wider).
//
// A chain's colour is a palette index (uint8_t), or for a pattern of more colours
// than a palette holds, a colour packed as 0xBBGGRR (uint32_t).
template <typename Colour>
struct SurfaceRowOf {
    const int32_t* span = nullptr;
    const int32_t* ownSpan = nullptr;
    const int32_t* steps = nullptr;
    const int32_t* shown = nullptr;
    const Colour* elsewhere = nullptr;
    int32_t onePixel = 1;
    bool crossEyed = false;
    int32_t patternSpan = 0;
};

using SurfaceRow = SurfaceRowOf<uint8_t>;

// The scratch a chain's vote takes: its lead over the other colours beside the colour.
template <typename Colour>
using ChainVote = std::conditional_t<sizeof(Colour) == 1, int32_t, int64_t>;

// same: the chains as JoinChains leaves them; own: each pixel's pattern pixel,
// the row's pattern tiled; colour: the result. vote is scratch of count entries.
template <typename Colour>
void ColourChains(const int32_t* same, const Colour* own, const SurfaceRowOf<Colour>& surface,
                  int32_t count, Coherence coherence, ChainVote<Colour>* vote, Colour* colour);

}  // namespace molvex::stereo
