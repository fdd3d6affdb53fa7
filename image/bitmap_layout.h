#pragma once
// The headers of a Windows or OS/2 bitmap, read field by field into what the row
// readers need: size, orientation, coding, colour masks and palette.

#include <array>
#include <cstdint>

#include "image/byte_source.h"
#include "image/image.h"
#include "image/picture_reader.h"

namespace molvex::image {

enum class BitmapCoding { kRaw, kRle8, kRle4 };

struct BitmapLayout {
    int32_t width = 0;
    int32_t height = 0;  // always positive
    bool topDown = false;
    int bitCount = 0;  // 1, 2, 4, 8, 16, 24 or 32
    BitmapCoding coding = BitmapCoding::kRaw;
    int64_t dataOffset = 0;           // of the first stored row
    int64_t rowBytes = 0;             // of a stored uncompressed row, padding included
    std::array<uint32_t, 3> masks{};  // red, green, blue of 16- and 32-bit pixels
    Palette palette;                  // pictures of 8 bits or fewer
    Resolution resolution;
};

// Reads the headers from the start of source and checks the size against limits
// before anything is allocated; throws ImageError naming the file.
BitmapLayout ReadBitmapLayout(ByteSource& source, ReadLimits limits);

}  // namespace molvex::image
