#pragma once
#include "bitmap/bitmap_format.h"

namespace molvex {

class ByteFile;

struct RlePair {
    uint8_t count = 0;
    uint8_t value = 0;
};
extern RlePair rlePair;

// Stored bytes of one uncompressed row: 4 * ceil(width * bits / 32).
int64_t StoredRowBytes(int32_t width, int bitCount);

// Reads the next row of file into rowBuffer: an uncompressed row as stored, an
// RLE8 row as one index per pixel. Other compressions end the program.
void ReadBitmapRow(ByteFile& file, BitmapInfoHeader info);

// Expands a packed 1- or 4-bit row in rowBuffer to one index per pixel (width
// pixels). 8-bit rows are left as they are.
void UnpackRow(int bitCount, int width);

}  // namespace molvex
