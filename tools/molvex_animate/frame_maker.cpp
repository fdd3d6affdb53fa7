#include "tools/molvex_animate/frame_maker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "image/image_error.h"
#include "image/pattern_reader.h"
#include "image/pattern_scaling.h"
#include "stereo/depth_rows.h"
#include "stereo/random_dots.h"
#include "stereo/read_ahead_depth_rows.h"
#include "tools/common/failure.h"
#include "tools/common/synthesis_values.h"

namespace molvex::animate {

namespace {

// Dots repeat at 128 px unless told, as in molvex-hide.
constexpr double kDotsRepeat = 128;

// Patterns are drawn or scaled to the repeat width, as molvex-hide does: a pixel no
// link reaches shows the pattern's column x mod its width, so a pattern as wide as
// the repeat keeps the far plane in step with it.
int32_t PatternWidth(double repeat) {
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(repeat)));
}

// Depth rows read ahead of a frame's synthesis.
constexpr int32_t kRowsReadAhead = 64;

// Each frame's fresh dots from its own seed; neighbouring seeds give unrelated dots.
uint32_t FrameSeed(uint32_t seed, int frame) {
    return seed ^ (static_cast<uint32_t>(frame) * 2654435761u);
}

}  // namespace

FrameMaker::FrameMaker(const DepthFrames& frames, const CommandLine& line, uint32_t seed)
    : frames_(frames), seed_(seed) {
    const AnimateOptions& options = line.options;
    if (line.dots) {
        const double repeat = options.repeat.value_or(kDotsRepeat);
        pattern_ = stereo::RandomDots(*line.dots, PatternWidth(repeat), frames.Height(), seed);
        settings_.model.farSeparation = repeat;
        if (options.coherence == Coherence::kFresh) dots_ = line.dots;
    } else {
        try {
            pattern_ = image::ReadPattern(line.pattern);
        } catch (const image::ImageError& error) {
            cli::Fail(error.what());
        }
        settings_.model.farSeparation = options.repeat.value_or(pattern_.indices.Width());
        const int32_t width = PatternWidth(settings_.model.farSeparation);
        if (width != pattern_.indices.Width())
            pattern_ = image::ScaledPattern(pattern_, width, std::numeric_limits<int32_t>::max());
    }
    const std::string name = frames.Files().empty() ? "the scene" : frames.Files().front();
    const std::string refusal =
        cli::RepeatWidthRefusal(name, frames.Width(), settings_.model.farSeparation);
    if (!refusal.empty()) cli::Fail(refusal);
    settings_.model.depthOfField = options.depthOfField;
    settings_.oversample = options.oversample;
    settings_.crossEyed = options.crossEyed;
    settings_.coherence = options.coherence == Coherence::kSteady ? stereo::Coherence::kSteady
                                                                  : stereo::Coherence::kFixed;
}

void FrameMaker::SetColours(const image::Palette& palette) {
    pattern_.palette = palette;
}

std::shared_ptr<const image::Image<float>> FrameMaker::Depth(int number, int threads) const {
    {
        std::lock_guard<std::mutex> hold(keptLock_);
        if (const auto found = kept_.find(number); found != kept_.end()) return found->second;
    }
    auto depth = std::make_shared<const image::Image<float>>(frames_.Frame(number, threads));
    const size_t bytes = depth->Pixels().size() * sizeof(float);
    std::lock_guard<std::mutex> hold(keptLock_);
    if (keptBytes_ + bytes <= keptBudget_) {
        keptBytes_ += bytes;
        kept_.emplace(number, depth);
    }
    return depth;
}

stereo::Stereogram FrameMaker::Make(int number, int threads) const {
    // A player keeps the depth frames whole; otherwise files are read ahead of the
    // synthesis on a worker of their own, a bounded ring at a time, and scenes are
    // drawn a few stripes ahead by the synthesis's own threads.
    std::shared_ptr<const image::Image<float>> depth;
    std::unique_ptr<stereo::DepthRows> source;
    if (keptBudget_ != 0) {
        depth = Depth(number, threads);
        source = std::make_unique<stereo::DepthImageRows>(*depth);
    } else if (frames_.FrameRowsDrawn()) {
        source = frames_.FrameRows(number, threads);
    } else {
        source = std::make_unique<stereo::ReadAheadDepthRows>(frames_.FrameRows(number, threads),
                                                              kRowsReadAhead);
    }
    stereo::DepthRows& rows = *source;
    stereo::SynthesisSettings settings = settings_;
    settings.threads = threads;
    if (!dots_) return stereo::SynthesizeConstrained(rows, pattern_, settings);
    image::IndexedImage fresh = stereo::RandomDots(
        *dots_, pattern_.indices.Width(), pattern_.indices.Height(), FrameSeed(seed_, number));
    fresh.palette = pattern_.palette;
    return stereo::SynthesizeConstrained(rows, fresh, settings);
}

}  // namespace molvex::animate
