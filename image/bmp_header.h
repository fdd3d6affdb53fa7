#pragma once
// The two headers that open an uncompressed Windows bitmap: the 14-byte file header
// and the 40-byte info header, laid out field by field, little-endian.

#include <array>
#include <cstdint>

#include "image/image.h"

namespace molvex::image {

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpInfoHeaderBytes = 40;
constexpr size_t kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
static_assert(kBmpHeaderBytes == 54);

struct BmpHeader {
    int32_t fileBytes = 0;  // the whole file
    int32_t pixelsAt = 0;   // where the first stored row starts
    int32_t width = 0;
    int32_t height = 0;  // positive: the bottom row is stored first
    uint16_t bitsPerPixel = 0;
    int32_t imageBytes = 0;  // the stored rows, padding included
    Resolution resolution;   // negative values are written as 0 (unknown)
    int32_t coloursUsed = 0;
};

// The 54 bytes: "BM", one plane, no compression, no important colours.
std::array<uint8_t, kBmpHeaderBytes> EncodeBmpHeader(const BmpHeader& header);

}  // namespace molvex::image
