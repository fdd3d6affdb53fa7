#pragma once
// A constrained stereogram's colour rows a band at a time (image::ColourRows), each
// band made while the reader works on the one before: the next band is made on a
// worker of its own as soon as one is handed on, so that a reader on one thread
// (libimagequant's histogram, a PNG writer) and the synthesis on the rest overlap.
// Two bands are held. The band made ahead is the next one of the same height, or
// all the rows left when fewer than two heights are (image::ColourReduction's
// stripes); a reader that asks for another gets it made then.

#include <cstdint>
#include <exception>
#include <optional>

#include "image/colour_rows.h"
#include "image/image.h"
#include "stereo/constrained_stripes.h"
#include "stereo/worker_pool.h"

namespace molvex::stereo {

class StereogramBands final : public image::ColourRows {
  public:
    // stripes must outlive the bands. On one thread (threads as in
    // SynthesisSettings) nothing is made ahead, and one band is held.
    StereogramBands(ConstrainedStripes& stripes, int threads);
    // Waits for the band being made ahead.
    ~StereogramBands() override;
    StereogramBands(const StereogramBands&) = delete;
    StereogramBands& operator=(const StereogramBands&) = delete;

    int32_t Width() const override { return stripes_.Width(); }
    int32_t Height() const override { return stripes_.Height(); }
    // What the synthesis throws, here or ahead, is thrown here.
    const image::Rgb8* Make(int32_t first, int32_t count) override;

  private:
    struct Band {
        image::RgbImage rows;
        int32_t first = 0;
        int32_t count = 0;
    };
    // Lets the band ahead be finished, here if no worker has begun it.
    void FinishAhead();
    static void MakeInto(ConstrainedStripes& stripes, Band& band, int32_t first, int32_t count);

    ConstrainedStripes& stripes_;
    bool makesAhead_;
    Band bands_[2];
    int handed_ = 0;  // the band handed on last; the other is made ahead
    std::exception_ptr aheadFailure_;
    std::optional<TaskBeside> ahead_;
};

}  // namespace molvex::stereo
