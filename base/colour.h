#pragma once
// Colours as both halves of the program hold them: 8 bits a component, red first,
// and palettes of up to 256 of them. The bitmap files' own blue-green-red entries
// are a file layout, read and written where the files are.

#include <array>
#include <cstddef>
#include <cstdint>

namespace molvex {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// Up to 256 colours; entries at and past count are black.
struct Palette {
    std::array<Rgb8, 256> colours{};
    int count = 0;
    friend bool operator==(const Palette&, const Palette&) = default;
};

// All 256 greys, entry i being (i, i, i): the palette under which a grey level is its
// own index.
Palette GreyRamp();

}  // namespace molvex
