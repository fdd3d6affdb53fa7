#include "platform/random.h"

namespace molvex {

namespace {
uint32_t randSeed = 0;
}

void Randomize(uint32_t seed) {
    randSeed = seed;
}

uint32_t RandomSeed() {
    return randSeed;
}

// A 32-bit linear congruential source; the high bits of the product with n give
// a uniform value below n.
int Random(int n) {
    randSeed = randSeed * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(randSeed) * static_cast<uint32_t>(n)) >> 32);
}

}  // namespace molvex
