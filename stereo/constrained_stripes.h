#pragma once
// The constrained synthesis a band of rows at a time, for a reader that takes the
// picture from the top down and may want it again from the top: the depth map is
// then read again (it must be Rewindable), so the picture need never be held whole.
// Besides the band asked for, memory is O(width x N x threads). A row comes out the
// same whichever band it is made in and on however many threads.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image/image.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"

namespace molvex::stereo {

class ConstrainedStripes {
  public:
    // depth and pattern must outlive the stripes; settings are checked as
    // ConstrainedRowBuilder checks them.
    ConstrainedStripes(DepthRows& depth, PatternView pattern, const SynthesisSettings& settings);

    int32_t Width() const { return depth_.Width(); }
    int32_t Height() const { return depth_.Height(); }
    // Writes rows [first, first + count) into rows, one after another: first is the
    // row after the last one made, or 0 to begin again (else std::logic_error).
    // Colours at any oversample.
    void Make(int32_t first, int32_t count, image::Rgb8* rows);
    // Palette indices, at oversample 1 and from a palette pattern only. Each time the rows from
    // first up to some row are all made, madeUpTo (when given) is told that row's end, on whichever
    // worker made the last of them, each time further on: so that a writer may take
    // rows while later ones are being made.
    void MakeIndices(int32_t first, int32_t count, uint8_t* rows,
                     const std::function<void(int32_t made)>& madeUpTo = {});
    // The row after the last one made.
    int32_t Made() const { return made_; }
    // Of the rows made since the picture was last begun from the top.
    SynthesisStats Stats() const;

  private:
    template <typename Pixel>
    void MakeRows(int32_t first, int32_t count, Pixel* rows,
                  const std::function<void(int32_t made)>& madeUpTo = {});
    SynthesisStats Total() const;

    DepthRows& depth_;
    SynthesisSettings settings_;
    ConstrainedRowBuilder first_;
    std::vector<std::optional<ConstrainedRowBuilder>> builders_;  // one a thread
    int32_t made_ = 0;
    SynthesisStats before_;  // Total() when the picture was last begun
};

}  // namespace molvex::stereo
