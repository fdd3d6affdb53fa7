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
#include <vector>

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

struct BmpSettings {
    // The header's colours-used field: 256, or 0, which readers take as all 256 too
    // (and which the program's hide carries from its depth image into its output).
    bool countColours = true;
};

void WriteBmp(ByteSink& sink, const IndexedImage& picture, const BmpSettings& settings = {});
void WriteBmp(ByteSink& sink, const RgbImage& picture, Resolution resolution = {});
void WriteBmp(const std::string& path, const IndexedImage& picture,
              const BmpSettings& settings = {});
// The file's bytes in memory; name is for the ImageError of a picture too large.
std::vector<uint8_t> BmpBytes(const IndexedImage& picture, const std::string& name,
                              const BmpSettings& settings = {});
void WriteBmp(const std::string& path, const RgbImage& picture, Resolution resolution = {});

// An 8-bit palette bitmap from rows asked for one at a time, bottom row first (the
// order of the file), for pictures too large to hold: rowAt fills the width indices
// of row y. Entries past palette.count are written black.
void WritePaletteBmpRows(ByteSink& sink, int32_t width, int32_t height, const Palette& palette,
                         Resolution resolution,
                         const std::function<void(int32_t y, uint8_t* row)>& rowAt);

// The same file's bytes in memory from rows asked for top row first, the order
// decoders give them in, without the picture held beside its file: rowAt fills the
// width indices of row y. name is for the ImageError of a size a bitmap cannot hold.
std::vector<uint8_t> PaletteBmpBytes(int32_t width, int32_t height, const Palette& palette,
                                     Resolution resolution, const std::string& name,
                                     const std::function<void(int32_t y, uint8_t* row)>& rowAt,
                                     const BmpSettings& settings = {});

// Where an 8-bit palette bitmap's bytes go, for a writer that places its rows
// itself, in any order: head is what comes before the rows (the headers and the
// palette, as WriteBmp writes them), and row y's rowBytes (padded with zeros) start
// at RowAt(y).
struct PaletteBmpPlan {
    std::vector<uint8_t> head;
    size_t rowBytes = 0;
    int32_t height = 0;
    int64_t RowAt(int32_t y) const {
        return static_cast<int64_t>(head.size()) +
               static_cast<int64_t>(height - 1 - y) * static_cast<int64_t>(rowBytes);
    }
};
// name is for the ImageError of a picture too large.
PaletteBmpPlan PlanPaletteBmp(int32_t width, int32_t height, const Palette& palette,
                              Resolution resolution, const std::string& name,
                              const BmpSettings& settings = {});

}  // namespace molvex::image
