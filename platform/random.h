#pragma once
#include <cstdint>

#include "base/random_source.h"

namespace molvex {

// The one random source of the program, seeded once at start-up.
void Randomize(uint32_t seed);
// A uniform integer 0 <= r < n; 0 when n is 0 or less.
int Random(int n);
uint32_t RandomSeed();
// The source itself, for the computations that take one.
RandomSource& ProgramRandom();

}  // namespace molvex
