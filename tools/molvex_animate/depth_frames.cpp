/*
 * Settles which depth frames an animation has, then gives out their depths by frame number. Open
 * fills the object from the command line, and by the time it returns the frame size, the span and
 * any file list are fixed. Frame and FrameRows subtract the span's first number to get a position
 * in the scene or in the file list. Frame returns a whole image and FrameRows a row reader; for
 * picture files Frame is filled from FrameRows, so both give the same depths.
 */
#include "tools/molvex_animate/depth_frames.h"

#include <filesystem>

#include "depth/depth_source.h"
#include "depth/model_loader.h"
#include "depth/text_depth.h"
#include "image/image_error.h"
#include "image/picture_reader.h"
#include "stereo/frames.h"
#include "tools/common/failure.h"

namespace molvex::animate {

namespace {

bool Exists(const std::string& path) {
    std::error_code error;
    // With an error code passed in, a lookup that fails returns false instead of throwing, so a
    // path that cannot be examined counts as absent.
    return std::filesystem::exists(path, error);
}

// The files of a numbered name: count of them from first, or as many as there are
// in a row when no count is given.
std::vector<std::string> NumberedFiles(const std::string& name, int first,
                                       std::optional<int> count) {
    std::vector<std::string> files;
    for (int number = first; !count || number < first + *count; ++number) {
        std::string file = stereo::NumberedName(name, number);
        if (!Exists(file)) {
            // Without a count the first gap ends the run: with 0, 1 and 3 on disk the frames are 0
            // and 1. A gap at the very first number, or anywhere within a given count, is refused.
            if (!count && !files.empty()) break;
            cli::Fail(file + ": no such depth frame");
        }
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace

DepthFrames DepthFrames::Open(const CommandLine& line) {
    const AnimateOptions& options = line.options;
    DepthFrames frames;
    if (options.scene) {
        // The count is read unchecked here, so a scene must arrive with one set.
        frames.scene_ = stereo::Scene{*options.scene,
                                      options.width,
                                      options.height,
                                      *options.count,
                                      options.text.value_or("MOLVEX"),
                                      options.source.font,
                                      {}};
        try {
            if (options.model) {
                frames.scene_->model =
                    std::make_shared<depth::Mesh>(depth::LoadModel(*options.model));
            }
            if (*options.scene == stereo::SceneKind::kText) {
                depth::TextFontFile(
                    options.source.font);  // a missing font refused before any frame
            }
        } catch (const image::ImageError& error) {
            cli::Fail(error.what());
        }
        frames.width_ = options.width;
        frames.height_ = options.height;
        // Both ends are inclusive: 24 frames run from 0 to 23.
        frames.span_ = {0, *options.count - 1};
        return frames;
    }
    // Only a lone name can be a numbered one. Two or more names are taken literally and numbered
    // from 0, without regard to the first and count options.
    const bool numbered =
        line.depthFrames.size() == 1 && stereo::IsNumberedName(line.depthFrames.front());
    const int first = numbered ? options.first.value_or(0) : 0;
    frames.files_ =
        numbered ? NumberedFiles(line.depthFrames.front(), first, options.count) : line.depthFrames;
    frames.near_ = options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite;
    frames.source_ = options.source;
    // Sources are drawn at the size the loop below records for them, which keeps them in step with
    // the size check in FrameRows.
    frames.source_.width = options.width;
    frames.source_.height = options.height;
    frames.span_ = {first, first + static_cast<int>(frames.files_.size()) - 1};
    for (size_t i = 0; i < frames.files_.size(); ++i) {
        const std::string& file = frames.files_[i];
        image::PictureInfo info;
        // A SOURCE need not be a path, so it is not looked up on disk; its size is already known
        // from the options.
        if (depth::IsDepthSource(file)) {
            info.width = options.width;
            info.height = options.height;
        } else {
            if (!Exists(file)) cli::Fail(file + ": no such depth frame");
            try {
                info = image::PictureReader(file).Info();
            } catch (const image::ImageError& error) {
                cli::Fail(error.what());
            }
        }
        if (i == 0) {
            frames.width_ = info.width;
            frames.height_ = info.height;
        } else if (info.width != frames.width_ || info.height != frames.height_) {
            cli::Fail(file + ": " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                      ", not " + std::to_string(frames.width_) + "x" +
                      std::to_string(frames.height_) + " as the first frame");
        }
    }
    return frames;
}

std::unique_ptr<stereo::DepthRows> DepthFrames::FrameRows(int number, int threads) const {
    if (scene_) return stereo::SceneFrameRows(*scene_, number - span_.first, threads);
    const std::string& file = files_[static_cast<size_t>(number - span_.first)];
    // A copy, because the method is const and the thread count belongs to this call alone.
    depth::SourceSettings settings = source_;
    settings.threads = threads;
    std::unique_ptr<stereo::DepthRows> rows = depth::OpenDepth(file, settings, near_);
    // The file is opened anew for each call, long after Open measured it. Frame reads these rows
    // into an image of the recorded size, so a different size must stop here.
    if (rows->Width() != width_ || rows->Height() != height_) {
        image::FailImage(file, "changed size while the animation was made");
    }
    return rows;
}

image::Image<float> DepthFrames::Frame(int number, int threads) const {
    if (scene_) return stereo::DrawSceneFrame(*scene_, number - span_.first, threads);
    const std::string& file = files_[static_cast<size_t>(number - span_.first)];
    // A SOURCE drawn whole shares its stripes out over the threads; as rows, one
    // reader would draw them all.
    if (depth::IsDepthSource(file)) {
        depth::SourceSettings settings = source_;
        settings.threads = threads;
        return depth::DrawSourceDepth(file, settings);
    }
    const std::unique_ptr<stereo::DepthRows> rows = FrameRows(number, threads);
    image::Image<float> depth(width_, height_);
    // The rows are read in order, from the top down.
    for (int32_t y = 0; y < height_; ++y) rows->Read(depth.Row(y));
    return depth;
}

}  // namespace molvex::animate
