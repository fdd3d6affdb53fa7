/*
 * Hands out a stereogram's rows in bands while a worker fills the other of two buffers with the
 * band after. Make first settles the band ahead, then swaps buffers if it fits the request or
 * makes the rows on the spot, and last offers the next band. The worker shares stripes_ and the
 * failure without a lock, so Make uses them only after FinishAhead.
 */
#include "stereo/stereogram_bands.h"

#include <algorithm>
#include <utility>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

StereogramBands::StereogramBands(ConstrainedStripes& stripes, int threads)
    : stripes_(stripes), makesAhead_(ThreadCount(threads) > 1) {}

StereogramBands::~StereogramBands() {
    // A band no worker has begun is dropped here rather than made for nobody.
    if (ahead_) ahead_->Withdraw();
    ahead_.reset();
}

void StereogramBands::MakeInto(ConstrainedStripes& stripes, Band& band, int32_t first,
                               int32_t count) {
    if (band.rows.Width() != stripes.Width() || band.rows.Height() < count) {
        band.rows = image::RgbImage();  // freed before the larger band is taken
        band.rows = image::RgbImage(stripes.Width(), count, image::Unfilled{});
    }
    band.first = first;
    band.count = count;
    stripes.Make(first, count, band.rows.Row(0));
}

void StereogramBands::FinishAhead() {
    if (!ahead_) return;
    Band& band = bands_[1 - handed_];
    if (ahead_->Withdraw()) {
        ahead_.reset();
        try {
            MakeInto(stripes_, band, band.first, band.count);
        } catch (...) {
            aheadFailure_ = std::current_exception();
        }
    } else {
        // Destroying the task waits for the worker, so only after this may its band and
        // aheadFailure_ be read.
        ahead_.reset();
    }
    if (aheadFailure_) {
        // An empty band never matches a request, so half-made rows are not handed on.
        band.count = 0;
        std::rethrow_exception(std::exchange(aheadFailure_, nullptr));
    }
}

const image::Rgb8* StereogramBands::Make(int32_t first, int32_t count) {
    FinishAhead();
    count = std::clamp(count, 0, Height() - first);
    Band& ahead = bands_[1 - handed_];
    if (ahead.count > 0 && ahead.first == first && ahead.count == count) {
        handed_ = 1 - handed_;
    } else {
        // Nothing was made ahead, or not this band: a reader beginning again from the
        // top, or one that went on past rows or asked for another height. The rows
        // between are made, from the top when need be, and dropped.
        Band& band = bands_[handed_];
        // The stripes go on only from Made(); an earlier row means starting again from 0.
        int32_t next = first == 0 || first < stripes_.Made() ? 0 : stripes_.Made();
        while (next < first) {
            const int32_t skipped = std::min(std::max(count, 1), first - next);
            MakeInto(stripes_, band, next, skipped);
            next += skipped;
        }
        MakeInto(stripes_, band, first, count);
    }
    const int32_t next = first + count;
    const int32_t left = Height() - next;
    Band& band = bands_[1 - handed_];
    band.count = 0;
    if (makesAhead_ && left > 0 && count > 0) {
        band.first = next;
        // With 100 rows and count 30, 30..59 is made ahead first, then 60..99 whole, as 40 left is
        // under 60.
        band.count = left < 2 * count ? left : count;
        ahead_.emplace([this, &band] {
            try {
                MakeInto(stripes_, band, band.first, band.count);
            } catch (...) {
                aheadFailure_ = std::current_exception();
            }
        });
    }
    return bands_[handed_].rows.Row(0);
}

}  // namespace molvex::stereo
