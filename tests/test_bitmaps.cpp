/*
 * Builds bitmap files in memory from a description and takes such files apart again, so that tests
 * can state the bytes they expect. EncodeBitmap first settles the palette and the pixel data,
 * works out the offsets from their sizes, and then writes headers, palette and data in file order.
 * Rows are held top first in memory and stored bottom first, so both the encoding and
 * RowsOf8BitFile reverse them. The reading helpers use fixed header offsets and throw when the
 * bytes run out.
 */
#include "tests/test_bitmaps.h"

#include <algorithm>
#include <stdexcept>

namespace molvex::test {

namespace {

// Lowest byte first, so 0x0102 in two bytes becomes 02 01. Bits above the requested bytes are
// dropped.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Rows are padded to a multiple of 4 bytes: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2
// units, 8 bytes. The product is formed in 64 bits so that a huge width does not overflow it.
int StoredRowLength(int32_t width, int bitCount) {
    return static_cast<int>((static_cast<int64_t>(width) * bitCount + 31) / 32 * 4);
}

// Works for 1, 4 and 8 bits; above 8, perByte would be 0 and the division fail, which RowData
// rules out beforehand. A row shorter than the width is filled up with zeros, and a longer one is
// cut.
std::vector<uint8_t> PackRow(const std::vector<uint8_t>& pixels, int32_t width, int bitCount) {
    std::vector<uint8_t> stored(static_cast<size_t>(StoredRowLength(width, bitCount)), 0);
    const int perByte = 8 / bitCount;
    for (int32_t x = 0; x < width && x < static_cast<int32_t>(pixels.size()); ++x) {
        // The leftmost pixel takes the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; with 1 bit, x = 0 shifts by 7.
        const int shift = 8 - bitCount * (x % perByte + 1);
        const auto mask = static_cast<uint8_t>((1 << bitCount) - 1);
        stored[static_cast<size_t>(x / perByte)] |=
            static_cast<uint8_t>((pixels[x] & mask) << shift);
    }
    return stored;
}

std::vector<uint8_t> RowData(const BitmapSpec& spec) {
    // Raw data wins over rows and goes in unchanged, which is the way to build files of other bit
    // counts or with data of the wrong length.
    if (!spec.rawData.empty()) return spec.rawData;
    std::vector<uint8_t> data;
    // Bottom row first, as the file stores them.
    for (auto row = spec.rows.rbegin(); row != spec.rows.rend(); ++row) {
        if (spec.bitCount == 1 || spec.bitCount == 4 || spec.bitCount == 8) {
            auto stored = PackRow(*row, spec.width, spec.bitCount);
            data.insert(data.end(), stored.begin(), stored.end());
        } else {
            throw std::invalid_argument("rows need a bit count of 1, 4 or 8");
        }
    }
    return data;
}

std::vector<PaletteEntry> DefaultPalette(int bitCount) {
    if (bitCount > 8) return {};
    const int entries = 1 << bitCount;
    std::vector<PaletteEntry> grey(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        // An even ramp from black to white: levels 0 and 255 for 1 bit, steps of 17 for 4 bits,
        // and the index itself for 8.
        const auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
        grey[static_cast<size_t>(i)] = PaletteEntry{level, level, level, 0};
    }
    return grey;
}

}  // namespace

// Header fields left unset in the spec are worked out from the contents; those that are set are
// written as they stand, even where they contradict the data, so a test can make a malformed file
// on purpose. A palette that is set but empty means none, while an unset one brings the grey ramp.
std::vector<uint8_t> EncodeBitmap(const BitmapSpec& spec) {
    const std::vector<PaletteEntry> palette =
        spec.palette ? *spec.palette : DefaultPalette(spec.bitCount);
    const std::vector<uint8_t> data = RowData(spec);
    // With a 40-byte info header and 256 entries this is 14 + 40 + 1024 = 1078.
    const int32_t paletteEnd = 14 + spec.infoSize + 4 * static_cast<int32_t>(palette.size());
    const int32_t offBits = spec.offBits.value_or(paletteEnd);
    // The data follows the palette even when the stated offset is smaller, hence the larger of the
    // two.
    const auto length = static_cast<int32_t>(std::max(offBits, paletteEnd) + data.size());

    std::vector<uint8_t> out;
    PutLe(out, spec.type, 2);
    PutLe(out, static_cast<uint32_t>(spec.fileSize.value_or(length)), 4);
    PutLe(out, spec.reserved1, 2);
    PutLe(out, spec.reserved2, 2);
    PutLe(out, static_cast<uint32_t>(offBits), 4);
    PutLe(out, static_cast<uint32_t>(spec.infoSize), 4);
    PutLe(out, static_cast<uint32_t>(spec.width), 4);
    PutLe(out, static_cast<uint32_t>(spec.height), 4);
    PutLe(out, spec.planes, 2);
    PutLe(out, spec.bitCount, 2);
    PutLe(out, static_cast<uint32_t>(spec.compression), 4);
    PutLe(out, static_cast<uint32_t>(spec.sizeImage.value_or(static_cast<int32_t>(data.size()))),
          4);
    PutLe(out, static_cast<uint32_t>(spec.xPelsPerMeter), 4);
    PutLe(out, static_cast<uint32_t>(spec.yPelsPerMeter), 4);
    PutLe(out, static_cast<uint32_t>(spec.clrUsed), 4);
    PutLe(out, static_cast<uint32_t>(spec.clrImportant), 4);
    // A short info header (the old 12-byte form) is cut, a long one padded.
    out.resize(static_cast<size_t>(14 + spec.infoSize), 0);
    for (const PaletteEntry& entry : palette) {
        out.insert(out.end(), {entry.blue, entry.green, entry.red, entry.reserved});
    }
    // An offset beyond the palette leaves a gap, which is filled with zeros so that the data
    // begins where the header says.
    if (out.size() < static_cast<size_t>(offBits)) out.resize(static_cast<size_t>(offBits), 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

PixelRows MakeRows(int width, int height, const std::function<uint8_t(int x, int y)>& pixel) {
    PixelRows rows(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rows[y][x] = pixel(x, y);
    }
    return rows;
}

// Blue is the index itself, so up to 256 entries all differ, and green falls as blue rises, so
// swapped channels show. Red wraps at 256: entry 37 has 259 - 256 = 3.
std::vector<PaletteEntry> TestPalette(int entries) {
    std::vector<PaletteEntry> palette(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        palette[static_cast<size_t>(i)] = PaletteEntry{
            static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(7 * i), 0};
    }
    return palette;
}

// Each byte is widened to unsigned before its shift, as a high byte moved up by 24 could overflow
// an int. at() throws std::out_of_range past the end.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes.at(offset)) |
           static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

int32_t I32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<int32_t>(U32At(bytes, offset));
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

// Needs at least 54 bytes, the 14 of the file header and the 40 read here; with fewer, one of the
// reads throws.
BitmapInfoHeader InfoHeaderAsRead(const std::vector<uint8_t>& bytes) {
    BitmapInfoHeader info;
    info.biSize = I32At(bytes, 14);
    info.biWidth = I32At(bytes, 18);
    info.biHeight = I32At(bytes, 22);
    info.biPlanes = U16At(bytes, 26);
    info.biBitCount = U16At(bytes, 28);
    info.biCompression = I32At(bytes, 30);
    info.biSizeImage = I32At(bytes, 34);
    info.biXPelsPerMeter = I32At(bytes, 38);
    info.biYPelsPerMeter = I32At(bytes, 42);
    info.biClrUsed = I32At(bytes, 46);
    info.biClrImportant = I32At(bytes, 50);
    return info;
}

PixelRows RowsOf8BitFile(const std::vector<uint8_t>& bytes, int32_t width, int32_t rowCount) {
    // A width of 5 gives a stride of 8.
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    const size_t start = U32At(bytes, 10);
    PixelRows rows(static_cast<size_t>(rowCount));
    for (int32_t r = 0; r < rowCount; ++r) {
        const size_t at = start + stride * static_cast<size_t>(r);
        // The check covers the pixels but not the padding after them, so a file whose last row
        // lacks its padding is still accepted.
        if (at + static_cast<size_t>(width) > bytes.size())
            throw std::out_of_range("file too short");
        // The first stored row is the bottom one and goes to the last place, so the result is top
        // row first, like the rows given to EncodeBitmap.
        rows[static_cast<size_t>(rowCount - 1 - r)].assign(
            bytes.begin() + static_cast<ptrdiff_t>(at),
            bytes.begin() + static_cast<ptrdiff_t>(at + width));
    }
    return rows;
}

}  // namespace molvex::test
