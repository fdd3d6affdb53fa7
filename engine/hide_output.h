#pragma once
// The file a hide run writes: always 8 bits per pixel, uncompressed, a 40-byte info
// header and a full palette, whatever the depth image's own coding.

#include <cstdint>

#include "bitmap/bitmap_format.h"

namespace molvex {

class ByteFile;

// Bytes of one output row: the width rounded up to a multiple of 4.
int64_t OutputRowBytes(int32_t width);

// The headers of an output that holds the given number of rows, made from the
// depth image's headers as its file holds them.
ImageHeader OutputHeaderFor(const ImageHeader& depth, int32_t rows);

// Writes the two headers at the file's current position.
void WriteOutputHeaders(ByteFile& file, const ImageHeader& header);

// Writes all 256 entries, entry 0 first, with the reserved byte 0.
void WriteOutputPalette(ByteFile& file, const PaletteTable& palette);

// Writes rowBuffer[0..width-1], then as many pad bytes as the row needs, copied
// from the row's first bytes.
void WriteOutputRow(ByteFile& file, int32_t width);

}  // namespace molvex
