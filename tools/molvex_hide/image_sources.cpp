#include "tools/molvex_hide/image_sources.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/molvex_hide/colour_reduction.h"
#include "tools/molvex_hide/deep_bitmap.h"
#include "tools/molvex_hide/indexed_bitmap.h"
#include "tools/molvex_hide/job_failure.h"
#include "tools/molvex_hide/luminance.h"
#include "tools/molvex_hide/png_files.h"

namespace molvex::cli {

namespace {

constexpr size_t kHeadBytes = 54;  // file header and a 40-byte info header
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kBitCountAt = 28;
// A pattern made from a PNG file or a deep bitmap is held whole while its colours
// are reduced; larger ones are refused.
constexpr int64_t kMostPatternPixels = int64_t{kMaxWidth} * kMaxWidth;

void RefuseHugePattern(const std::string& path, int32_t width, int32_t height) {
    if (int64_t{width} * height > kMostPatternPixels) {
        Refuse(path + ": a pattern of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is larger than 4096 x 4096, which is not supported");
    }
}

enum class Kind { kEngineBitmap, kDeepBitmap, kPng };

uint32_t U32At(const uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// What the file is, from its first bytes. Like MOLVEX, a bitmap is not asked for its
// signature: anything that is not a PNG is read as a bitmap.
Kind KindOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        Refuse(path + ": cannot open: it is a folder");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) Refuse(path + ": cannot open: " + std::strerror(errno));
    uint8_t head[kHeadBytes] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (HasPngSignature(head, got)) return Kind::kPng;
    // A short file, or an old or odd header, is the engine's to refuse.
    if (got < kHeadBytes || static_cast<int32_t>(U32At(head + kInfoSizeAt)) < 40) {
        return Kind::kEngineBitmap;
    }
    const int bitCount = head[kBitCountAt] | (head[kBitCountAt + 1] << 8);
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
            return Kind::kEngineBitmap;
        case 24:
        case 32:
            return Kind::kDeepBitmap;
        default:
            Refuse(path + ": " + std::to_string(bitCount) +
                   " bits per pixel; only 1, 4, 8, 24 and 32 are supported");
    }
}

void ConvertPngDepth(const std::string& path, const std::string& to) {
    PngReader png(path);
    IndexedBitmapWriter writer;
    writer.Create(to, png.Width(), png.Height(), GreyPalette(), png.PixelsPerMetre());
    png.ReadDepthRows([&](int32_t y, const uint8_t* depths) { writer.WriteRow(y, depths); });
    writer.Close();
}

void ConvertDeepDepth(const std::string& path, const std::string& to) {
    DeepBitmapReader bitmap;
    bitmap.Open(FileLayerName(path), path);
    IndexedBitmapWriter writer;
    writer.Create(to, bitmap.Width(), bitmap.Height(), GreyPalette(), bitmap.PixelsPerMetre());
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(bitmap.Width()));
    std::vector<uint8_t> depths(static_cast<size_t>(bitmap.Width()));
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        const int32_t y = bitmap.ReadRow(rgb.data());
        for (size_t x = 0; x < depths.size(); ++x) {
            depths[x] = DepthOfRgb8(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
        }
        writer.WriteRow(y, depths.data());
    }
    bitmap.Close();
    writer.Close();
}

void ConvertPngPattern(const std::string& path, const std::string& to) {
    PngReader png(path);
    RefuseHugePattern(path, png.Width(), png.Height());
    PatternPixels pixels = png.ReadPattern();
    if (pixels.needsReduction) {
        pixels.indexed =
            ReduceColours(png.Width(), png.Height(), pixels.rgba, png.PixelsPerMetre(), path);
    }
    WriteIndexedBitmap(to, pixels.indexed);
}

void ConvertDeepPattern(const std::string& path, const std::string& to) {
    DeepBitmapReader bitmap;
    bitmap.Open(FileLayerName(path), path);
    RefuseHugePattern(path, bitmap.Width(), bitmap.Height());
    const auto width = static_cast<size_t>(bitmap.Width());
    std::vector<uint8_t> rgba(4 * width * static_cast<size_t>(bitmap.Height()));
    std::vector<uint8_t> rgb(3 * width);
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        const auto y = static_cast<size_t>(bitmap.ReadRow(rgb.data()));
        uint8_t* at = &rgba[4 * width * y];
        for (size_t x = 0; x < width; ++x, at += 4) {
            at[0] = rgb[3 * x];
            at[1] = rgb[3 * x + 1];
            at[2] = rgb[3 * x + 2];
            at[3] = 0xFF;
        }
    }
    bitmap.Close();
    WriteIndexedBitmap(
        to, ReduceColours(bitmap.Width(), bitmap.Height(), rgba, bitmap.PixelsPerMetre(), path));
}

}  // namespace

PreparedInput PrepareInput(const std::string& path, InputRole role) {
    PreparedInput input;
    input.path = path;
    const Kind kind = KindOf(path);
    if (kind == Kind::kEngineBitmap) {
        input.layerName = FileLayerName(path);
        return input;
    }
    const bool depth = role == InputRole::kDepth;
    input.converted = ScratchFile(depth ? "depth-" : "pattern-");
    input.layerName = input.converted.Path();
    if (kind == Kind::kPng) {
        depth ? ConvertPngDepth(path, input.layerName) : ConvertPngPattern(path, input.layerName);
    } else {
        depth ? ConvertDeepDepth(path, input.layerName) : ConvertDeepPattern(path, input.layerName);
    }
    return input;
}

}  // namespace molvex::cli
