#pragma once
// Samples between bit depths. Every conversion rounds to the nearest value: a
// sample of n bits v becomes v x 65535 / (2^n - 1) in 16 bits, and a 16-bit one
// (v + 128) / 257 in 8 bits, which for 8-bit samples scaled by 257 gives them back.

#include <cstdint>

namespace molvex::image {

constexpr uint8_t Scale16To8(uint32_t sample) {
    return static_cast<uint8_t>((sample + 128) / 257);
}

// value of bits (1..32) bits to 16.
constexpr uint16_t ScaleTo16(uint32_t value, int bits) {
    const uint64_t most = (uint64_t{1} << bits) - 1;
    return static_cast<uint16_t>((value * uint64_t{65535} + most / 2) / most);
}

static_assert(Scale16To8(65535) == 255 && Scale16To8(257 * 9) == 9 && Scale16To8(128) == 0);
static_assert(Scale16To8(129) == 1 && Scale16To8(257 * 9 + 128) == 9);
static_assert(ScaleTo16(255, 8) == 65535 && ScaleTo16(7, 8) == 7 * 257);
static_assert(ScaleTo16(1, 1) == 65535 && ScaleTo16(16, 5) == 33825 &&
              ScaleTo16(1023, 10) == 65535);

}  // namespace molvex::image
