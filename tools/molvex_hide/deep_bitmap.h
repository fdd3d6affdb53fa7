#pragma once
// Bitmaps of 24 and 32 bits per pixel, which MOLVEX itself does not read: their rows
// as red, green and blue, for the luminance of a depth image or the colours of a
// pattern.

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "platform/files.h"
#include "tools/molvex_hide/indexed_bitmap.h"

namespace molvex::cli {

class DeepBitmapReader {
  public:
    // Reads the headers of a 24- or 32-bit bitmap and places the file at its first
    // row; refuses a layout it cannot read (message naming displayName).
    void Open(const std::string& layerName, const std::string& displayName);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    Resolution PixelsPerMetre() const { return resolution_; }
    // Reads the next stored row as red, green, blue triples and returns its row in
    // the picture, 0 at the top.
    int32_t ReadRow(uint8_t* rgb);
    void Close() { file_.Close(); }

  private:
    struct Channel {
        int shift = 0;
    };
    ByteFile file_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool topDown_ = false;
    int bitCount_ = 0;
    int32_t rowsRead_ = 0;
    Channel red_{16}, green_{8}, blue_{0};
    Resolution resolution_;
    std::vector<uint8_t> stored_;
};

}  // namespace molvex::cli
