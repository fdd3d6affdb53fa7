#pragma once
// Writing pictures: PNG through libpng (8 and 16-bit grey, 8-bit palette, 24-bit colour) and
// uncompressed Windows bitmaps (8-bit palette, 24-bit colour). A palette PNG's PLTE
// holds palette.count entries, or more when an index past them is used; a bitmap's
// palette always 256. A picture has at least one pixel. Each writes to a byte sink
// (a file, memory, a callback), or to a path as an OutputFile: whole or not at all;
// a failure throws ImageError naming the sink or the path.

#include <cstdint>
#include <functional>
#include <string>

#include "image/byte_sink.h"
#include "image/image.h"

namespace molvex::image {

struct PngSettings {
    int zlibLevel = 6;  // 0 to 9
    // Written as pHYs when known; an indexed picture's own is used when this is not.
    Resolution resolution;
};

void WritePng(ByteSink& sink, const GreyImage& picture, const PngSettings& settings = {});
void WritePng(ByteSink& sink, const Grey16Image& picture, const PngSettings& settings = {});
void WritePng(ByteSink& sink, const IndexedImage& picture, const PngSettings& settings = {});
void WritePng(ByteSink& sink, const RgbImage& picture, const PngSettings& settings = {});
void WritePng(const std::string& path, const GreyImage& picture, const PngSettings& settings = {});
void WritePng(const std::string& path, const Grey16Image& picture,
              const PngSettings& settings = {});
void WritePng(const std::string& path, const IndexedImage& picture,
              const PngSettings& settings = {});
void WritePng(const std::string& path, const RgbImage& picture, const PngSettings& settings = {});

// An 8-bit palette PNG from rows asked for one at a time, top row first, for
// pictures too large to hold: rowAt fills the width indices of row y. The PLTE holds
// palette.count entries (at least one); an index at or past it fails the write.
void WritePalettePngRows(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
                         const PngSettings& settings,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt);
void WritePalettePngRows(const std::string& path, int32_t width, int32_t height,
                         const Palette& palette, const PngSettings& settings,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt);

void WriteBmp(ByteSink& sink, const IndexedImage& picture);
void WriteBmp(ByteSink& sink, const RgbImage& picture, Resolution resolution = {});
void WriteBmp(const std::string& path, const IndexedImage& picture);
void WriteBmp(const std::string& path, const RgbImage& picture, Resolution resolution = {});

// An 8-bit palette bitmap from rows asked for one at a time, bottom row first (the
// order of the file), for pictures too large to hold: rowAt fills the width indices
// of row y. Entries past palette.count are written black.
void WritePaletteBmpRows(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
                         Resolution resolution,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt);

}  // namespace molvex::image
