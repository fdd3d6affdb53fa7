#include "tools/molvex_hide/image_sources.h"

#include <vector>

#include "depth/depth_source.h"
#include "image/byte_source.h"
#include "image/depth_row_reader.h"
#include "image/image_error.h"
#include "image/pattern_reader.h"
#include "image/picture_reader.h"
#include "image/picture_signature.h"
#include "tools/molvex_hide/indexed_bitmap.h"
#include "tools/molvex_hide/job_failure.h"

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

enum class Kind { kEngineBitmap, kPicture };

uint32_t U32At(const uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// What the file is, from its first bytes. A bitmap that starts as one goes to the
// engine, which reads it as MOLVEX does; what is no picture at all is refused here.
Kind KindOf(const std::string& path) {
    uint8_t head[kHeadBytes] = {};
    size_t got = 0;
    try {
        image::ByteSource file(path);
        got = file.Read(head, sizeof head);
    } catch (const image::ImageError& error) {
        Refuse(error.what());
    }
    switch (image::KindBySignature(head, got)) {
        case image::FileKind::kBitmap:
            break;
        case image::FileKind::kUnknown:
            Refuse(image::NotAPicture(path));
        default:
            return Kind::kPicture;
    }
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
            return Kind::kPicture;
        default:
            Refuse(path + ": " + std::to_string(bitCount) +
                   " bits per pixel; only 1, 4, 8, 24 and 32 are supported");
    }
}

// PNG and netpbm files and deep bitmaps are read alike, within the reader's usual
// limits: an interlaced PNG is gathered whole before its first row, and a taller
// picture than they allow could ask for more memory than there is. The engine's width is
// checked below, in its own words.
constexpr image::ReadLimits kPictureLimits{};

void RefuseWiderThanTheEngine(const std::string& path, const image::PictureReader& reader) {
    const int32_t width = reader.Info().width;
    if (width > kMaxWidth) {
        Refuse(path + ": " + std::to_string(width) + " pixels wide; only 1 to 4096 are supported");
    }
}

Resolution ResolutionOf(const image::PictureInfo& info) {
    return Resolution{info.resolution.x, info.resolution.y};
}

void ConvertDepth(const std::string& path, const std::string& to) {
    image::PictureReader reader(path, kPictureLimits);
    RefuseWiderThanTheEngine(path, reader);
    const image::PictureInfo& info = reader.Info();
    IndexedBitmapWriter writer;
    writer.Create(to, info.width, info.height, GreyPalette(), ResolutionOf(info));
    image::DepthRowReader rows(reader);
    std::vector<uint8_t> depths(static_cast<size_t>(info.width));
    for (int32_t y = 0; y < info.height; ++y) {
        rows.Read(depths.data());
        writer.WriteRow(y, depths.data());
    }
    writer.Close();
}

void ConvertPattern(const std::string& path, const std::string& to) {
    image::PictureReader reader(path, kPictureLimits);
    RefuseWiderThanTheEngine(path, reader);
    RefuseHugePattern(path, reader.Info().width, reader.Info().height);
    const image::IndexedImage pattern = image::ReadPattern(reader, path);
    IndexedImage bitmap;
    bitmap.width = pattern.indices.Width();
    bitmap.height = pattern.indices.Height();
    bitmap.indices.assign(pattern.indices.Pixels().begin(), pattern.indices.Pixels().end());
    bitmap.resolution = Resolution{pattern.resolution.x, pattern.resolution.y};
    for (size_t i = 0; i < bitmap.palette.size(); ++i) {
        const image::Rgb8 colour = pattern.palette.colours[i];
        bitmap.palette[i] = PaletteEntry{colour.b, colour.g, colour.r, 0};
    }
    WriteIndexedBitmap(to, bitmap);
}

}  // namespace

PreparedInput PrepareInput(const std::string& path, InputRole role) {
    PreparedInput input;
    input.path = path;
    if (role == InputRole::kDepth && depth::IsDepthSource(path)) {
        Refuse(path + ": depth drawn from text or a model takes the constrained method");
    }
    const Kind kind = KindOf(path);
    if (kind == Kind::kEngineBitmap) {
        input.layerName = FileLayerName(path);
        return input;
    }
    const bool depth = role == InputRole::kDepth;
    input.converted = ScratchFile(depth ? "depth-" : "pattern-");
    input.layerName = input.converted.Path();
    try {
        depth ? ConvertDepth(path, input.layerName) : ConvertPattern(path, input.layerName);
    } catch (const image::ImageError& error) {
        Refuse(error.what());
    }
    return input;
}

}  // namespace molvex::cli
