#pragma once
// The constrained synthesis a band of rows at a time, for a reader that takes the
// picture from the top down and may want it again from the top: the depth map is
// then read again (it must be Rewindable), so the picture is never held whole.
// Besides the band asked for, memory is O(width x N x threads). A row comes out the
// same whichever band it is made in and on however many threads.

#include <cstdint>
#include <optional>
#include <vector>

#include "image/colour_rows.h"
#include "image/image.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"

namespace molvex::stereo {

class ConstrainedStripes final : public image::ColourRows {
  public:
    // depth and pattern must outlive the stripes; settings are checked as
    // ConstrainedRowBuilder checks them.
    ConstrainedStripes(DepthRows& depth, const image::IndexedImage& pattern,
                       const SynthesisSettings& settings);

    int32_t Width() const override { return depth_.Width(); }
    int32_t Height() const override { return depth_.Height(); }
    // Rows in colour, at any oversample.
    void Make(int32_t first, int32_t count, image::Rgb8* rows) override;
    // Rows of palette indices, at oversample 1 only.
    void MakeIndices(int32_t first, int32_t count, uint8_t* rows);
    // Of the rows made since the picture was last begun from the top.
    SynthesisStats Stats() const;

  private:
    template <typename Pixel>
    void MakeRows(int32_t first, int32_t count, Pixel* rows);
    SynthesisStats Total() const;

    DepthRows& depth_;
    SynthesisSettings settings_;
    ConstrainedRowBuilder first_;
    std::vector<std::optional<ConstrainedRowBuilder>> builders_;  // one a thread
    int32_t made_ = 0;
    SynthesisStats before_;  // Total() when the picture was last begun
};

}  // namespace molvex::stereo
