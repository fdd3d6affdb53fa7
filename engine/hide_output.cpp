#include "engine/hide_output.h"

#include <array>
#include <limits>

#include "platform/files.h"

namespace molvex {

namespace {

int32_t SaturatedInt32(int64_t value) {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value > kLargest ? kLargest : value);
}

// A colour count that still describes a 256-entry palette is kept; any other would
// claim fewer entries than the file holds.
int32_t KeptColourCount(int32_t count) {
    return count == 0 || count == 256 ? count : 0;
}

}  // namespace

int64_t OutputRowBytes(int32_t width) {
    return (static_cast<int64_t>(width) + 3) / 4 * 4;
}

ImageHeader OutputHeaderFor(const ImageHeader& depth, int32_t rows) {
    const int64_t imageBytes = OutputRowBytes(depth.info.biWidth) * rows;
    ImageHeader out = depth;
    out.file.bfOffBits = kFullPaletteOffBits;
    out.file.bfSize = SaturatedInt32(kFullPaletteOffBits + imageBytes);
    out.info.biSize = static_cast<int32_t>(kInfoHeaderBytes);
    out.info.biHeight = rows;
    out.info.biBitCount = 8;
    out.info.biCompression = 0;
    out.info.biSizeImage = SaturatedInt32(imageBytes);
    out.info.biClrUsed = KeptColourCount(depth.info.biClrUsed);
    out.info.biClrImportant = KeptColourCount(depth.info.biClrImportant);
    return out;
}

void WriteOutputHeaders(ByteFile& file, const ImageHeader& header) {
    WriteFileHeader(file, header.file);
    WriteInfoHeader(file, header.info);
}

void WriteOutputPalette(ByteFile& file, const PaletteTable& palette) {
    std::array<uint8_t, sizeof(PaletteTable)> bytes{};
    for (size_t i = 0; i < palette.size(); ++i) {
        bytes[4 * i] = palette[i].blue;
        bytes[4 * i + 1] = palette[i].green;
        bytes[4 * i + 2] = palette[i].red;
        bytes[4 * i + 3] = 0;
    }
    file.Write(bytes.data(), bytes.size());
}

// The pad bytes hold no pixels: every reader skips them, and the format asks only
// that a row fill a multiple of four bytes. They are the row's own first bytes,
// written again from the start of rowBuffer, because that is what a hidden file has
// always held there, and outputs stay the same byte for byte from run to run and
// version to version. The bytes past the width would not do: the synthesis and the
// screen read-out fill only rowBuffer[0, width), and beyond it lie the depth file's
// own pad bytes, left by the depth row's read.
void WriteOutputRow(ByteFile& file, int32_t width) {
    const auto padding = static_cast<size_t>(OutputRowBytes(width) - width);
    file.Write(rowBuffer.data(), static_cast<size_t>(width));
    if (padding > 0) file.Write(rowBuffer.data(), padding);
}

}  // namespace molvex
