#pragma once
// An oversampled stereogram reduced to a palette of 256 colours at most
// (image::ColourReduction), its rows handed on from the top down for a writer. When
// the picture covers three of the reduction's stripes and the depth map can be read
// again, the picture is never held: it is made once for the palette and once more, a
// stripe at a time, for the indices. Otherwise it is made whole first (the bands a
// picture of two stripes is made in would hold it whole anyway). The palette and the indices are
// the same either way, and for every thread count.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/colour_reduction.h"
#include "image/image.h"
#include "stereo/constrained_stripes.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/depth_rows.h"
#include "stereo/stereogram_bands.h"

namespace molvex::stereo {

class ReducedStereogram {
  public:
    // depth and pattern must outlive it; name is for the ImageError thrown when the
    // colours cannot be reduced. The oversample is above 1 (else
    // std::invalid_argument). Stripes smaller than the default are for tests.
    ReducedStereogram(DepthRows& depth, PatternView pattern, const SynthesisSettings& settings,
                      const std::string& name,
                      int64_t stripePixels = image::ColourReduction::kStripePixels);

    // How many times the depth map is read through: twice when the picture is made
    // twice. (Finding the palette may begin once or twice again from the top, when
    // the colours overflow libimagequant's table.)
    static int Readings(const DepthRows& depth,
                        int64_t stripePixels = image::ColourReduction::kStripePixels);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const image::Palette& Colours() const { return reduction_->Colours(); }
    // Row y's width indices; rows cost least asked for from the top down.
    void MapRow(int32_t y, uint8_t* indices) { reduction_->MapRow(y, indices); }
    // Of the picture as its rows were last made.
    SynthesisStats Stats() const { return stripes_ ? stripes_->Stats() : whole_.stats; }

  private:
    int32_t width_;
    int32_t height_;
    std::optional<ConstrainedStripes> stripes_;
    std::optional<StereogramBands> bands_;
    Stereogram whole_;
    std::optional<image::ColourReduction> reduction_;
};

}  // namespace molvex::stereo
