#pragma once
// Bitmap fixtures written by the tests themselves: any bit count, coding, header
// size, palette and colour counts, laid out byte for byte without the program's
// own header code, and readers for the fields of a file's bytes.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "bitmap/bitmap_format.h"

namespace molvex::test {

using PixelRows = std::vector<std::vector<uint8_t>>;

struct BitmapSpec {
    int32_t width = 0;
    int32_t height = 0;  // as stored: negative for a top-down file
    uint16_t bitCount = 8;
    int32_t compression = 0;
    int32_t infoSize = 40;  // biSize; bytes past the 40 of the record are zeros
    uint16_t type = kBitmapSignature;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint16_t planes = 1;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    int32_t clrUsed = 0;
    int32_t clrImportant = 0;
    // Written right behind the info header. Unset: 2^bitCount grey entries (at most
    // 256; none above 8 bits).
    std::optional<std::vector<PaletteEntry>> palette;
    // One index per pixel, top row first; packed and padded for the bit count. Used
    // when rawData is empty.
    PixelRows rows;
    // The row data as given (run-length coded bytes, or a deliberately odd layout).
    std::vector<uint8_t> rawData;
    std::optional<int32_t> offBits;    // default: right behind the palette
    std::optional<int32_t> sizeImage;  // default: bytes of row data
    std::optional<int32_t> fileSize;   // default: the file's length
};

std::vector<uint8_t> EncodeBitmap(const BitmapSpec& spec);

// A width x height picture, top row first, pixel (x, y) = pixel(x, y), y = 0 at the top.
PixelRows MakeRows(int width, int height, const std::function<uint8_t(int x, int y)>& pixel);

// Distinct colours, entry i = (blue i, green 255 - i, red 7i mod 256).
std::vector<PaletteEntry> TestPalette(int entries);

// Little-endian fields of a file's bytes.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset);
int32_t I32At(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset);

// The 40 bytes at byte 14 taken as an info header, whatever the file's own form
// (a 12-byte header runs on into the palette), as every reader takes them.
BitmapInfoHeader InfoHeaderAsRead(const std::vector<uint8_t>& bytes);

// The rows of an 8-bit uncompressed file, top row first, the pad bytes left off.
// rowCount rows are taken from bfOffBits on.
PixelRows RowsOf8BitFile(const std::vector<uint8_t>& bytes, int32_t width, int32_t rowCount);

}  // namespace molvex::test
