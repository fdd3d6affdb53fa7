#pragma once
// One colour for each chain of linked pixels, chosen among its members' own pattern
// pixels by the coherence rule.

#include <cstdint>

namespace molvex::stereo {

enum class Coherence;

// same: the chains as JoinChains leaves them; own: each pixel's pattern pixel,
// the row's pattern tiled; span: for Coherence::kContinued, the separation in
// points that each pixel repeats when no link reaches it from the left (unused
// otherwise); colour: the result. vote is scratch of count entries.
void ColourChains(const int32_t* same, const uint8_t* own, const int32_t* span, int32_t count,
                  Coherence coherence, int32_t* vote, uint8_t* colour);

}  // namespace molvex::stereo
