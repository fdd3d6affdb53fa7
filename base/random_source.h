#pragma once
// The program's random numbers: a 32-bit linear congruential sequence, so that a seed
// gives the same draws, and so the same pictures, on every machine and in every tool.

#include <cstdint>

namespace molvex {

class RandomSource {
  public:
    explicit RandomSource(uint32_t seed = 0) : seed_(seed) {}

    // A uniform whole number 0 <= r < n; 0 when n is 0 or less. Every call, even
    // one for n <= 0, advances the sequence by one step.
    int Below(int n);
    // The state: a source made from it draws what this one draws next.
    uint32_t Seed() const { return seed_; }

  private:
    uint32_t seed_;
};

}  // namespace molvex
