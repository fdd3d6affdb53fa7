#include "tools/molvex_hide/image_sources.h"

#include <vector>

#include "base/colour.h"
#include "bitmap/bitmap_format.h"
#include "depth/depth_source.h"
#include "image/byte_source.h"
#include "image/depth_row_reader.h"
#include "image/image_error.h"
#include "image/pattern_reader.h"
#include "image/picture_reader.h"
#include "image/picture_signature.h"
#include "image/picture_writers.h"
#include "tools/common/failure.h"
#include "tools/molvex_hide/scratch_files.h"

namespace molvex::cli {

namespace {

// The widest picture the hide engine makes: its row buffer holds one more byte.
constexpr int32_t kMaxWidth = kRowBufferSize - 1;
constexpr size_t kHeadBytes = 54;  // file header and a 40-byte info header
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kBitCountAt = 28;
// A pattern made from a PNG file or a deep bitmap is held whole while its colours
// are reduced; larger ones are refused.
constexpr int64_t kMostPatternPixels = int64_t{kMaxWidth} * kMaxWidth;

void RefuseHugePattern(const std::string& path, int32_t width, int32_t height) {
    if (int64_t{width} * height > kMostPatternPixels) {
        Fail(path + ": a pattern of " + std::to_string(width) + " x " + std::to_string(height) +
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
        Fail(error.what());
    }
    switch (image::KindBySignature(head, got)) {
        case image::FileKind::kBitmap:
            break;
        case image::FileKind::kUnknown:
            Fail(image::NotAPicture(path));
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
            Fail(path + ": " + std::to_string(bitCount) +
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
        Fail(path + ": " + std::to_string(width) + " pixels wide; only 1 to 4096 are supported");
    }
}

// The engine carries the depth image's colours-used field into its output; a picture
// that has none leaves it 0, as an 8-bit bitmap of the same pixels would.
constexpr image::BmpSettings kAsTheEngineReads{.countColours = false};

// The depth levels as grey indices, in the picture's resolution.
std::vector<uint8_t> ConvertDepth(const std::string& path) {
    image::PictureReader reader(path, kPictureLimits);
    RefuseWiderThanTheEngine(path, reader);
    const image::PictureInfo& info = reader.Info();
    image::DepthRowReader rows(reader);
    return image::PaletteBmpBytes(
        info.width, info.height, GreyRamp(), info.resolution, path,
        [&](int32_t, uint8_t* row) { rows.Read(row); }, kAsTheEngineReads);
}

std::vector<uint8_t> ConvertPattern(const std::string& path) {
    image::PictureReader reader(path, kPictureLimits);
    RefuseWiderThanTheEngine(path, reader);
    RefuseHugePattern(path, reader.Info().width, reader.Info().height);
    return image::BmpBytes(image::ReadPattern(reader, path), path, kAsTheEngineReads);
}

// A name of its own for each picture: a backslash keeps it apart from every
// file-layer name of a user's file (FileLayerName passes none on).
std::string MemoryName(const std::string& role) {
    static int made = 0;
    return "\\memory\\" + role + "-" + std::to_string(++made) + ".bmp";
}

}  // namespace

PreparedInput PrepareInput(const std::string& path, InputRole role) {
    PreparedInput input;
    input.path = path;
    if (role == InputRole::kDepth && depth::IsDepthSource(path)) {
        Fail(path + ": depth drawn from text or a model takes the constrained method");
    }
    const Kind kind = KindOf(path);
    if (kind == Kind::kEngineBitmap) {
        input.layerName = FileLayerName(path);
        return input;
    }
    const bool depth = role == InputRole::kDepth;
    try {
        input.converted = KeptInMemory(MemoryName(depth ? "depth" : "pattern"),
                                       depth ? ConvertDepth(path) : ConvertPattern(path));
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
    input.layerName = input.converted.Name();
    return input;
}

}  // namespace molvex::cli
