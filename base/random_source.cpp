#include "base/random_source.h"

namespace molvex {

// The high bits of the product with n give a uniform value below n.
int RandomSource::Below(int n) {
    seed_ = seed_ * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(n)) >> 32);
}

}  // namespace molvex
