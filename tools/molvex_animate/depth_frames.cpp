#include "tools/molvex_animate/depth_frames.h"

#include <filesystem>

#include "image/image_error.h"
#include "image/picture_reader.h"
#include "stereo/frames.h"
#include "tools/molvex_animate/failure.h"

namespace molvex::animate {

namespace {

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The files of a numbered name: count of them from first, or as many as there are
// in a row when no count is given.
std::vector<std::string> NumberedFiles(const std::string& name, int first,
                                       std::optional<int> count) {
    std::vector<std::string> files;
    for (int number = first; !count || number < first + *count; ++number) {
        std::string file = stereo::NumberedName(name, number);
        if (!Exists(file)) {
            if (!count && !files.empty()) break;
            Fail(file + ": no such depth frame");
        }
        files.push_back(std::move(file));
    }
    return files;
}

// A depth frame file: indexed pictures by their index over 0..255, grey and colour
// ones by their Rec. 601 luminance over the full sample range.
image::Image<float> ReadDepthFile(const std::string& path, stereo::NearEnd near) {
    image::PictureReader reader(path);
    const image::PictureInfo& info = reader.Info();
    image::Image<float> depth(info.width, info.height);
    std::vector<uint16_t> rgb(static_cast<size_t>(info.width) * 3);
    std::vector<uint8_t> indices(static_cast<size_t>(info.width));
    const bool indexed = info.kind == image::SampleKind::kIndexed;
    for (int32_t y = 0; y < info.height; ++y) {
        reader.ReadRow(rgb.data(), indexed ? indices.data() : nullptr);
        float* row = depth.Row(y);
        for (int32_t x = 0; x < info.width; ++x) {
            const uint16_t* sample = &rgb[static_cast<size_t>(x) * 3];
            const double z =
                indexed ? indices[static_cast<size_t>(x)] / 255.0
                        : (0.299 * sample[0] + 0.587 * sample[1] + 0.114 * sample[2]) / 65535.0;
            row[x] = static_cast<float>(near == stereo::NearEnd::kBlack ? 1 - z : z);
        }
    }
    return depth;
}

}  // namespace

DepthFrames DepthFrames::Open(const CommandLine& line) {
    const AnimateOptions& options = line.options;
    DepthFrames frames;
    if (options.scene) {
        frames.scene_ = stereo::Scene{*options.scene, options.width, options.height, *options.count,
                                      options.text.value_or("MOLVEX")};
        frames.width_ = options.width;
        frames.height_ = options.height;
        frames.span_ = {0, *options.count - 1};
        return frames;
    }
    const bool numbered =
        line.depthFrames.size() == 1 && stereo::IsNumberedName(line.depthFrames.front());
    const int first = numbered ? options.first.value_or(0) : 0;
    frames.files_ =
        numbered ? NumberedFiles(line.depthFrames.front(), first, options.count) : line.depthFrames;
    frames.near_ = options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite;
    frames.span_ = {first, first + static_cast<int>(frames.files_.size()) - 1};
    for (size_t i = 0; i < frames.files_.size(); ++i) {
        const std::string& file = frames.files_[i];
        if (!Exists(file)) Fail(file + ": no such depth frame");
        image::PictureInfo info;
        try {
            info = image::PictureReader(file).Info();
        } catch (const image::ImageError& error) {
            Fail(error.what());
        }
        if (i == 0) {
            frames.width_ = info.width;
            frames.height_ = info.height;
        } else if (info.width != frames.width_ || info.height != frames.height_) {
            Fail(file + ": " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                 ", not " + std::to_string(frames.width_) + "x" + std::to_string(frames.height_) +
                 " as the first frame");
        }
    }
    return frames;
}

image::Image<float> DepthFrames::Frame(int number, int threads) const {
    if (scene_) return stereo::DrawSceneFrame(*scene_, number - span_.first, threads);
    const std::string& file = files_[static_cast<size_t>(number - span_.first)];
    image::Image<float> depth = ReadDepthFile(file, near_);
    if (depth.Width() != width_ || depth.Height() != height_) {
        image::FailImage(file, "changed size while the animation was made");
    }
    return depth;
}

}  // namespace molvex::animate
