#pragma once
// The recolouring keys 0..8: a random walk through colour space, one small step of
// one component from each entry to the next, so that neighbouring indices get
// neighbouring colours.

#include <cstdint>

#include "base/colour.h"
#include "base/random_source.h"

namespace molvex {

// Steps component by degree - r for a draw r below 2 * degree, wrapping modulo 256.
// Degree 0 leaves it as it is (the draw is still made).
void JitterComponent(int degree, uint8_t& component, RandomSource& random);

// All 256 entries (count 256) of a walk of this degree, 1 << key for the keys 0..8;
// degrees up to 256 are what the program uses. The draws come in a fixed order: the
// start colour's red, green and blue, then for each entry the component to step and
// its step. random is left after the last draw.
Palette RandomPalette(int degree, RandomSource& random);

}  // namespace molvex
