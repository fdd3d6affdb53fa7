/*
 * Writes 8-bit palette bitmaps through the file layer, row by row or from a whole picture. Create
 * must come first: it writes headers and palette and sets the sizes WriteRow places rows by. The
 * writer remembers where the file stands, so only rows out of stored order cost a seek.
 */
#include "tools/molvex_hide/indexed_bitmap.h"

#include <algorithm>

#include "engine/hide_output.h"

namespace molvex::cli {

PaletteTable GreyPalette() {
    PaletteTable palette;
    for (size_t i = 0; i < palette.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        palette[i] = PaletteEntry{level, level, level, 0};
    }
    return palette;
}

void IndexedBitmapWriter::Create(const std::string& name, int32_t width, int32_t height,
                                 const PaletteTable& palette, Resolution resolution) {
    width_ = width;
    height_ = height;
    stride_ = OutputRowBytes(width);
    // Zeroed once here; WriteRow overwrites only the first width bytes, so any padding at the
    // row's end stays 0.
    row_.assign(static_cast<size_t>(stride_), 0);

    ImageHeader header;
    const int64_t imageBytes = stride_ * height;
    header.file.bfType = kBitmapSignature;
    // The size fields hold 32 bits, so larger sizes are capped at INT32_MAX, while rows are placed
    // by 64-bit offsets.
    header.file.bfSize =
        static_cast<int32_t>(std::min<int64_t>(kFullPaletteOffBits + imageBytes, INT32_MAX));
    header.file.bfOffBits = kFullPaletteOffBits;
    header.info.biSize = static_cast<int32_t>(kInfoHeaderBytes);
    header.info.biWidth = width;
    header.info.biHeight = height;
    header.info.biPlanes = 1;
    header.info.biBitCount = 8;
    header.info.biSizeImage = static_cast<int32_t>(std::min<int64_t>(imageBytes, INT32_MAX));
    header.info.biXPelsPerMeter = resolution.x;
    header.info.biYPelsPerMeter = resolution.y;

    file_.Create(name);
    WriteOutputHeaders(file_, header);
    WriteOutputPalette(file_, palette);
    position_ = kFullPaletteOffBits;
}

void IndexedBitmapWriter::WriteRow(int32_t y, const uint8_t* indices) {
    // Rows are stored bottom row first.
    const int64_t at = kFullPaletteOffBits + stride_ * (height_ - 1 - y);
    // In a picture of 3 rows, writing y = 2, 1, 0 never seeks; starting with y = 0 skips two
    // strides first.
    if (at != position_) file_.Seek(at);
    std::copy_n(indices, width_, row_.begin());
    file_.Write(row_.data(), row_.size());
    position_ = at + stride_;
}

void IndexedBitmapWriter::Close() {
    file_.Close();
}

void WriteIndexedBitmap(const std::string& name, const IndexedImage& image) {
    IndexedBitmapWriter writer;
    writer.Create(name, image.width, image.height, image.palette, image.resolution);
    // From the bottom row up, so that the file is written straight through.
    for (int32_t y = image.height - 1; y >= 0; --y) {
        writer.WriteRow(y, image.indices.data() + static_cast<size_t>(y) * image.width);
    }
    writer.Close();
}

}  // namespace molvex::cli
