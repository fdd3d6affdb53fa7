#pragma once
// The --palette choice for pictures made outside the menu's engine: the colours the
// menu's recolouring keys give, worked out by the same palette computations, so that
// a seed gives the constrained method the palette it gives the classic one.

#include <cstdint>

#include "image/image.h"
#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// The pattern's own palette, a random one from seed, or the colour map's entries
// over the pattern's (a map of fewer than 256 colours leaves the rest as they were).
// Refuses (Failure) a colour map that cannot be read.
image::Palette ChosenPalette(const HideOptions& options, uint32_t seed,
                             const image::Palette& pattern);

}  // namespace molvex::cli
