#pragma once
// The depth frames of an animation: a built-in scene, or files (or SOURCEs such as
// text:WORDS, drawn at the scene size) given in order or by a numbered name. Files are all checked
// before any frame is made, so that a missing frame or one of another size is refused before
// anything is written.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "image/image.h"
#include "stereo/animation.h"
#include "stereo/depth_rows.h"
#include "stereo/scenes.h"
#include "tools/molvex_animate/cli_options.h"

namespace molvex::animate {

class DepthFrames {
  public:
    // Throws cli::Failure naming the first file that is missing, unreadable or of another
    // size than the first frame.
    static DepthFrames Open(const CommandLine& line);

    // The frames' numbers: 0 on for a scene or a list, from --first for a numbered name.
    stereo::FrameSpan Span() const { return span_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The files read, empty for a scene.
    const std::vector<std::string>& Files() const { return files_; }

    // Frame number's depth, white nearest; rows drawn on threads threads (scenes).
    // Throws ImageError for a file that fails while read.
    image::Image<float> Frame(int number, int threads = 1) const;
    // The same depths as rows read in order, never held whole: files are read as
    // the rows are asked for, scenes and SOURCEs drawn a few stripes ahead by the
    // threads that read them (see DepthRows::DrawAhead).
    std::unique_ptr<stereo::DepthRows> FrameRows(int number, int threads = 1) const;
    // Whether FrameRows's rows are drawn by the threads that read them, rather than
    // read from files, which are best read ahead on a thread of their own.
    bool FrameRowsDrawn() const { return scene_.has_value(); }

  private:
    std::optional<stereo::Scene> scene_;
    std::vector<std::string> files_;
    stereo::NearEnd near_ = stereo::NearEnd::kWhite;
    depth::SourceSettings source_;  // for the frames drawn from a SOURCE
    stereo::FrameSpan span_;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace molvex::animate
