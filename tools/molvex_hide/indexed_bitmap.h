#pragma once
// The 8-bit uncompressed bitmaps the hide engine is given in place of inputs it
// does not read itself (PNG files, 24- and 32-bit bitmaps), written a row at a time
// in any order, and pictures held as palette indices.

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "platform/files.h"

namespace molvex::cli {

// The widest picture the hide engine makes: its row buffer holds one more byte.
constexpr int32_t kMaxWidth = kRowBufferSize - 1;

// Pixels per metre, 0 when unknown.
struct Resolution {
    int32_t x = 0, y = 0;
};

// A picture of palette indices, top row first.
struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> indices;
    PaletteTable palette{};
    Resolution resolution;
};

// A grey ramp: entry i is (i, i, i).
PaletteTable GreyPalette();

class IndexedBitmapWriter {
  public:
    // name is a file-layer name (FileLayerName).
    void Create(const std::string& name, int32_t width, int32_t height, const PaletteTable& palette,
                Resolution resolution);
    // Row y of the picture, 0 at the top: width indices.
    void WriteRow(int32_t y, const uint8_t* indices);
    void Close();

  private:
    ByteFile file_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t stride_ = 0;
    int64_t position_ = 0;  // where the file stands after the last write
    std::vector<uint8_t> row_;
};

void WriteIndexedBitmap(const std::string& name, const IndexedImage& image);

}  // namespace molvex::cli
