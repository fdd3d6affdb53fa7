#pragma once
// One colour for each chain of linked pixels, chosen among its members' own pattern
// pixels by the coherence rule.

#include <cstdint>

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
struct SurfaceRow {
    const int32_t* span = nullptr;
    const int32_t* ownSpan = nullptr;
    const int32_t* steps = nullptr;
    const int32_t* shown = nullptr;
    const uint8_t* elsewhere = nullptr;
    int32_t onePixel = 1;
    bool crossEyed = false;
    int32_t patternSpan = 0;
};

// same: the chains as JoinChains leaves them; own: each pixel's pattern pixel,
// the row's pattern tiled; colour: the result. vote is scratch of count entries.
void ColourChains(const int32_t* same, const uint8_t* own, const SurfaceRow& surface, int32_t count,
                  Coherence coherence, int32_t* vote, uint8_t* colour);

}  // namespace molvex::stereo
