/*
 * Holds one generator for the whole program; Randomize assigns over it, so references from
 * ProgramRandom stay valid and follow the new seed.
 */
#include "platform/random.h"

namespace molvex {

namespace {
RandomSource programRandom;
}

RandomSource& ProgramRandom() {
    return programRandom;
}

void Randomize(uint32_t seed) {
    programRandom = RandomSource(seed);
}

uint32_t RandomSeed() {
    return programRandom.Seed();
}

int Random(int n) {
    return programRandom.Below(n);
}

}  // namespace molvex
