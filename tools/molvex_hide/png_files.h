#pragma once
// PNG files through libpng: depth images (palette indices as depths, grey and colour
// as luminance), patterns (palette, grey or colour pixels), and the 8-bit palette
// PNG an output ending in ".png" is written as.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "tools/molvex_hide/indexed_bitmap.h"

namespace molvex::cli {

// True when the bytes begin with the PNG signature.
bool HasPngSignature(const uint8_t* bytes, size_t count);

// The pixels of a pattern: indices with their palette, or colours still to be
// reduced to 256 (red, green, blue, alpha 255 per pixel, top row first).
struct PatternPixels {
    IndexedImage indexed;
    bool needsReduction = false;
    std::vector<uint8_t> rgba;
};

class PngReader {
  public:
    // Opens the file and reads its header; refuses what is no PNG or is wider than a
    // picture can be.
    explicit PngReader(const std::string& path);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    int32_t Width() const { return static_cast<int32_t>(width_); }
    int32_t Height() const { return static_cast<int32_t>(height_); }
    Resolution PixelsPerMetre() const { return resolution_; }

    // Hands each row's depths to sink: y (0 at the top) and width depths. The rows
    // come top row first; the rows of an interlaced file are gathered first.
    void ReadDepthRows(const std::function<void(int32_t y, const uint8_t* depths)>& sink);
    PatternPixels ReadPattern();

  private:
    struct Libpng;
    void Start();
    void Release();
    [[noreturn]] void Fail() const;
    void ReadRow(uint8_t* row);
    std::string path_;
    std::FILE* file_ = nullptr;
    Libpng* png_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int colourType_ = 0;
    int bitDepth_ = 0;
    bool interlaced_ = false;
    Resolution resolution_;
};

// Writes an 8-bit palette PNG of width x height pixels to path; rowAt fills the row
// of picture row y (0 at the top, asked top row first).
void WritePalettePng(const std::string& path, int32_t width, int32_t height,
                     const PaletteTable& palette, Resolution resolution,
                     const std::function<void(int32_t y, uint8_t* row)>& rowAt);

}  // namespace molvex::cli
