#pragma once
// Some rows of a picture as three planes of 8-bit samples, so that the colour
// difference between two pixels of a row runs over contiguous bytes and vectorises.
// Only the rows the matching needs at a time are held: the whole picture when it is
// small, else a window sliding down it, or the few rows around a sample.

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace molvex::stereo {

struct ColourPlanes {
    int32_t width = 0;
    int32_t height = 0;         // the picture's
    std::vector<int32_t> slot;  // by picture row: where it is held, or -1
    std::vector<uint8_t> red, green, blue;

    bool Holds(int32_t y) const { return slot[static_cast<size_t>(y)] >= 0; }
    const uint8_t* Red(int32_t y) const { return red.data() + Offset(y); }
    const uint8_t* Green(int32_t y) const { return green.data() + Offset(y); }
    const uint8_t* Blue(int32_t y) const { return blue.data() + Offset(y); }

  private:
    size_t Offset(int32_t y) const {
        return static_cast<size_t>(slot[static_cast<size_t>(y)]) * static_cast<size_t>(width);
    }
};

// Planes for a picture of this size holding no rows, with room for `rows` of them.
ColourPlanes EmptyPlanes(int32_t width, int32_t height, int32_t rows);

// Where to write row y's samples, taking the next free room (or its own, when it is
// already held).
struct RowSamples {
    uint8_t* red;
    uint8_t* green;
    uint8_t* blue;
};
RowSamples HoldRow(ColourPlanes& planes, int32_t y);

// Keeps rows first..end-1 (those of them that are held), moved to the front, and lets
// go of every other row.
void KeepRows(ColourPlanes& planes, int32_t first, int32_t end);

// The whole picture; rows are split on `threads` threads (0: every core).
ColourPlanes SplitPlanes(const image::RgbImage& picture, int threads = 0);

}  // namespace molvex::stereo
