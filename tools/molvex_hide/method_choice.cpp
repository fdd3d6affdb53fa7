#include "tools/molvex_hide/method_choice.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "depth/depth_source.h"
#include "image/image_error.h"
#include "image/picture_reader.h"

namespace molvex::cli {

namespace {

// Only the header is read here: larger pictures than any method draws still tell
// their kind, and are refused by the method with its own limit.
constexpr image::ReadLimits kProbeLimits{1 << 20, 1 << 20};

// PNG and netpbm files, known by their signatures, as PictureReader knows them.
bool StartsAsPngOrNetpbm(const std::string& path) {
    std::array<uint8_t, 8> head{};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = static_cast<size_t>(file.gcount());
    return image::HasPngSignature(head.data(), got) || image::HasPnmSignature(head.data(), got);
}

// Grey and colour PNG and netpbm files of any depth, and bitmaps of 8-bit samples (24
// and 32 bits per pixel), are continuous. A 16-bit bitmap's 5- or 6-bit samples are
// left to the classic method, as before there was another.
bool IsContinuous(const std::string& path, const image::PictureInfo& info) {
    if (info.kind == image::SampleKind::kIndexed) return false;
    return info.bitsPerSample == 8 || StartsAsPngOrNetpbm(path);
}

}  // namespace

Method JobMethod(const HideOptions& options, const std::string& depth) {
    if (options.method) return *options.method;
    if (depth::IsDepthSource(depth)) return MethodFor(options, false);
    try {
        const image::PictureReader reader(depth, kProbeLimits);
        return MethodFor(options, !IsContinuous(depth, reader.Info()));
    } catch (const image::ImageError&) {
        return Method::kClassic;
    }
}

}  // namespace molvex::cli
