// Uncompressed Windows bitmaps with the 40-byte header: 8-bit with a 256-entry
// palette, or 24-bit blue-green-red. Rows go bottom row first, each padded to a
// multiple of 4 bytes.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "image/bmp_header.h"
#include "image/image_error.h"
#include "image/output_file.h"
#include "image/picture_writers.h"

namespace molvex::image {

namespace {

constexpr int kPaletteEntries = 256;
constexpr int kPaletteEntryBytes = 4;
constexpr int64_t kPaletteBytes = kPaletteEntries * kPaletteEntryBytes;
constexpr int64_t kHeaderBytes = kBmpHeaderBytes;
// Rows go out gathered in blocks of about this size: a write for each row of a large
// picture costs the system more than copying the rows into a block.
constexpr size_t kBlockBytes = size_t{1} << 20;

// Rounds up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, and (15 + 3) / 4 * 4 = 16. The
// division by 8 is exact for the 8 and 24 bits used here, and the arithmetic is 64-bit, as width *
// 24 can exceed 32 bits.
int64_t PaddedRowBytes(int32_t width, int bitsPerPixel) {
    return (int64_t{width} * bitsPerPixel / 8 + 3) / 4 * 4;
}

// Callers fill it by position, so the order of the fields matters; those who stop after resolution
// get countColours as true.
struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 8;
    Resolution resolution;
    bool countColours = true;  // of an indexed picture: BmpSettings
};

// The two headers of a bitmap of this layout. The sizes are 32-bit fields, so the
// picture must fit them.
std::vector<uint8_t> HeaderBytes(const std::string& name, const BmpLayout& layout) {
    // Refusing empty pictures here also keeps the row size above zero, by which
    // WriteRowsBottomFirst divides.
    if (layout.width < 1 || layout.height < 1) {
        FailImage(name, "cannot write a picture of " + std::to_string(layout.width) + " x " +
                            std::to_string(layout.height) + " pixels");
    }
    const bool indexed = layout.bitsPerPixel == 8;
    const int64_t offBits = kHeaderBytes + (indexed ? kPaletteBytes : 0);
    const int64_t imageBytes = PaddedRowBytes(layout.width, layout.bitsPerPixel) * layout.height;
    // The file size is the largest of the three sizes, so this one test covers the narrowing of
    // the others as well.
    if (offBits + imageBytes > std::numeric_limits<int32_t>::max()) {
        FailImage(name, "a picture of " + std::to_string(layout.width) + " x " +
                            std::to_string(layout.height) + " pixels is too large for a bitmap");
    }

    BmpHeader header;
    header.fileBytes = static_cast<int32_t>(offBits + imageBytes);
    header.pixelsAt = static_cast<int32_t>(offBits);
    header.width = layout.width;
    header.height = layout.height;
    header.bitsPerPixel = static_cast<uint16_t>(layout.bitsPerPixel);
    header.imageBytes = static_cast<int32_t>(imageBytes);
    header.resolution = layout.resolution;
    // A count of 0 stands for the full number of the bit depth, so readers expect 256 entries
    // either way; the palette is written whole in both cases.
    header.coloursUsed = indexed && layout.countColours ? kPaletteEntries : 0;
    const auto encoded = EncodeBmpHeader(header);
    return {encoded.begin(), encoded.end()};
}

// The rows, bottom row first, each laid out by fill(y, bytes) and padded with zeros.
template <typename Fill>
void WriteRowsBottomFirst(ByteSink& sink, int32_t height, size_t rowBytes, Fill fill) {
    // Rows of 1024 bytes go 1024 to a block; a row longer than kBlockBytes still gets a block of
    // its own.
    const size_t rowsPerBlock = std::max<size_t>(1, kBlockBytes / rowBytes);
    // Starts as zeros and is reused without clearing, so fill must leave the padding bytes alone
    // for them to stay zero.
    std::vector<uint8_t> block(std::min(rowsPerBlock, static_cast<size_t>(height)) * rowBytes);
    size_t used = 0;
    for (int32_t y = height - 1; y >= 0; --y) {
        fill(y, block.data() + used);
        used += rowBytes;
        // The last block may be part full: 2500 rows of 1024 bytes go out as 1024, 1024 and 452
        // rows.
        if (used == block.size() || y == 0) {
            sink.Write(block.data(), used);
            used = 0;
        }
    }
}

// The headers and the 256-entry palette of an 8-bit bitmap; entries at and past
// count are black, as the palette keeps them.
std::vector<uint8_t> PaletteHeaderBytes(const std::string& name, const BmpLayout& layout,
                                        const Palette& palette) {
    std::vector<uint8_t> bytes = HeaderBytes(name, layout);
    for (const Rgb8& colour : palette.colours) {
        bytes.insert(bytes.end(), {colour.b, colour.g, colour.r, 0});
    }
    return bytes;
}

}  // namespace

// The headers are built, and the size thereby checked, before the first byte reaches the sink. The
// closing Flush makes a late write failure surface here and not get lost in the buffer.
void WriteBmp(ByteSink& sink, const IndexedImage& picture, const BmpSettings& settings) {
    const Image<uint8_t>& indices = picture.indices;
    const std::vector<uint8_t> bytes = PaletteHeaderBytes(
        sink.Name(),
        {indices.Width(), indices.Height(), 8, picture.resolution, settings.countColours},
        picture.palette);
    sink.Write(bytes.data(), bytes.size());
    WriteRowsBottomFirst(
        sink, indices.Height(), static_cast<size_t>(PaddedRowBytes(indices.Width(), 8)),
        [&](int32_t y, uint8_t* row) { std::copy_n(indices.Row(y), indices.Width(), row); });
    sink.Flush();
}

void WriteBmp(ByteSink& sink, const RgbImage& picture, Resolution resolution) {
    const std::vector<uint8_t> header =
        HeaderBytes(sink.Name(), {picture.Width(), picture.Height(), 24, resolution});
    sink.Write(header.data(), header.size());
    WriteRowsBottomFirst(sink, picture.Height(),
                         static_cast<size_t>(PaddedRowBytes(picture.Width(), 24)),
                         [&](int32_t y, uint8_t* row) {
                             const Rgb8* colours = picture.Row(y);
                             for (int32_t x = 0; x < picture.Width(); ++x) {
                                 row[3 * static_cast<size_t>(x)] = colours[x].b;
                                 row[3 * static_cast<size_t>(x) + 1] = colours[x].g;
                                 row[3 * static_cast<size_t>(x) + 2] = colours[x].r;
                             }
                         });
    sink.Flush();
}

// Needs no picture in memory: rowAt is called once for each row, from height - 1 down to 0, and
// must write width indices and no more, as the bytes after them are padding.
void WritePaletteBmpRows(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
                         Resolution resolution,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt) {
    const std::vector<uint8_t> bytes =
        PaletteHeaderBytes(sink.Name(), {width, height, 8, resolution}, palette);
    sink.Write(bytes.data(), bytes.size());
    WriteRowsBottomFirst(sink, height, static_cast<size_t>(PaddedRowBytes(width, 8)),
                         [&](int32_t y, uint8_t* row) { rowAt(y, row); });
    sink.Flush();
}

void WriteBmp(const std::string& path, const IndexedImage& picture, const BmpSettings& settings) {
    WriteOutput(path, [&](ByteSink& sink) { WriteBmp(sink, picture, settings); });
}

std::vector<uint8_t> BmpBytes(const IndexedImage& picture, const std::string& name,
                              const BmpSettings& settings) {
    std::vector<uint8_t> bytes;
    // The sink refers to bytes but gathers in a buffer of its own; WriteBmp flushes it, so bytes
    // is complete at the return.
    ByteSink sink = MemorySink(bytes, name);
    WriteBmp(sink, picture, settings);
    return bytes;
}

// Gives the same layout without a sink or a block: each row is written straight to its final
// place.
std::vector<uint8_t> PaletteBmpBytes(int32_t width, int32_t height, const Palette& palette,
                                     Resolution resolution, const std::string& name,
                                     const std::function<void(int32_t y, uint8_t* row)>& rowAt,
                                     const BmpSettings& settings) {
    std::vector<uint8_t> bytes =
        PaletteHeaderBytes(name, {width, height, 8, resolution, settings.countColours}, palette);
    const size_t head = bytes.size();
    const auto stride = static_cast<size_t>(PaddedRowBytes(width, 8));
    // Zeros: the rows' padding.
    bytes.resize(head + stride * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // rowAt is called top row first here, unlike in WritePaletteBmpRows; the place is turned
        // instead. With 3 rows, row 0 lands 2 strides after the head.
        rowAt(y, bytes.data() + head + stride * static_cast<size_t>(height - 1 - y));
    }
    return bytes;
}

// Prepares a palette bitmap without its pixels: the file is head followed by height rows of
// rowBytes each, bottom row first, so row y starts at head.size() + rowBytes * (height - 1 - y).
PaletteBmpPlan PlanPaletteBmp(int32_t width, int32_t height, const Palette& palette,
                              Resolution resolution, const std::string& name,
                              const BmpSettings& settings) {
    PaletteBmpPlan plan;
    plan.head =
        PaletteHeaderBytes(name, {width, height, 8, resolution, settings.countColours}, palette);
    plan.rowBytes = static_cast<size_t>(PaddedRowBytes(width, 8));
    plan.height = height;
    return plan;
}

void WriteBmp(const std::string& path, const RgbImage& picture, Resolution resolution) {
    WriteOutput(path, [&](ByteSink& sink) { WriteBmp(sink, picture, resolution); });
}

}  // namespace molvex::image
