#pragma once
// Depths from grey and colour pixels: the Rec. 601 luminance 0.299 R + 0.587 G +
// 0.114 B, rounded to the nearest depth (halves up), 16-bit values scaled to 0..255.
// Integer arithmetic keeps the rounding exact.

#include <cstdint>

#include "image/picture_reader.h"
#include "image/sample_scaling.h"

namespace molvex::image {

constexpr uint8_t DepthOfRgb8(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

constexpr uint8_t DepthOfGrey16(uint32_t grey) {
    return static_cast<uint8_t>((uint64_t{grey} * 510 + 65535) / 131070);
}

constexpr uint8_t DepthOfRgb16(uint32_t red, uint32_t green, uint32_t blue) {
    const uint64_t weighted = 299ull * red + 587ull * green + 114ull * blue;  // 1000 x luminance
    return static_cast<uint8_t>((weighted * 510 + 65535000) / 131070000);
}

static_assert(DepthOfRgb8(255, 255, 255) == 255 && DepthOfRgb8(7, 7, 7) == 7);
static_assert(DepthOfRgb8(255, 0, 0) == 76 && DepthOfRgb8(0, 255, 0) == 150);
static_assert(DepthOfGrey16(65535) == 255 && DepthOfGrey16(257 * 9) == 9);
static_assert(DepthOfRgb16(65535, 65535, 65535) == 255 && DepthOfRgb16(257, 257, 257) == 1);
// 8-bit samples read as 257 times themselves, so a picture's depths do not depend
// on the depth it was stored at.
static_assert(DepthOfRgb16(200 * 257, 10 * 257, 90 * 257) == DepthOfRgb8(200, 10, 90));
static_assert(DepthOfGrey16(2441) == Scale16To8(2441) && DepthOfGrey16(2442) == Scale16To8(2442));

// The depths of one row as PictureReader gives it: palette indices as they stand,
// grey and colour as their luminance.
inline void DepthsOfRow(const PictureInfo& info, const uint16_t* rgb, const uint8_t* indices,
                        uint8_t* depths) {
    for (int32_t x = 0; x < info.width; ++x, rgb += 3) {
        switch (info.kind) {
            case SampleKind::kIndexed:
                depths[x] = indices[x];
                break;
            case SampleKind::kGrey:
                depths[x] = DepthOfGrey16(rgb[0]);
                break;
            case SampleKind::kColour:
                depths[x] = DepthOfRgb16(rgb[0], rgb[1], rgb[2]);
                break;
        }
    }
}

}  // namespace molvex::image
