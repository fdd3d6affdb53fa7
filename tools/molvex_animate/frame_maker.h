#pragma once
// One stereogram per depth frame, all from the same pattern and settings, each a
// pure function of its frame number: a frame made alone is the same frame made in a
// whole run.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "image/image.h"
#include "stereo/constrained_synthesis.h"
#include "tools/molvex_animate/cli_options.h"
#include "tools/molvex_animate/depth_frames.h"

namespace molvex::animate {

class FrameMaker {
  public:
    // Throws cli::Failure naming a pattern that cannot be read.
    FrameMaker(const DepthFrames& frames, const CommandLine& line, uint32_t seed);

    // The pattern the frames start from and its palette.
    const image::IndexedImage& Pattern() const { return pattern_; }
    // Colours in place of the pattern's own, for the frames made from now on.
    void SetColours(const image::Palette& palette);
    // True when frames come in full colour, averaged from oversampled rows.
    bool Oversampled() const { return settings_.oversample > 1; }
    double DepthOfField() const { return settings_.model.depthOfField; }
    void SetDepthOfField(double mu) { settings_.model.depthOfField = mu; }

    // Keeps the depth frames once made, up to bytes in all: a player goes round the
    // same frames again and again, and only the synthesis need be done each time.
    void KeepDepthFrames(size_t bytes) { keptBudget_ = bytes; }

    // Whether a frame's depths are held whole while it is made.
    bool DepthHeldWhole() const { return keptBudget_ != 0; }

    // Frame number's stereogram, its rows made on threads threads.
    stereo::Stereogram Make(int number, int threads = 1) const;

  private:
    const DepthFrames& frames_;
    std::optional<int> dots_;  // fresh dots of this many colours for every frame
    uint32_t seed_ = 1;
    image::IndexedImage pattern_;
    stereo::SynthesisSettings settings_;

    std::shared_ptr<const image::Image<float>> Depth(int number, int threads) const;
    size_t keptBudget_ = 0;
    mutable size_t keptBytes_ = 0;
    mutable std::map<int, std::shared_ptr<const image::Image<float>>> kept_;
    mutable std::mutex keptLock_;
};

}  // namespace molvex::animate
