/*
 * Draws a frame's depth in stripes by two routes: straight into one image on several threads, or
 * through a ring of slots from which a reader takes rows in order. In the ring, a stripe is
 * claimed under the lock, drawn with the lock released, then marked done so that the waiting
 * reader wakes. The reader's position bounds how far ahead claims may go, which keeps a slot from
 * being redrawn while its rows are still needed. Rewind waits for running draws before it resets
 * that shared state.
 */
#include "stereo/depth_stripes.h"

#include <algorithm>
#include <stdexcept>

#include "stereo/parallel_rows.h"

namespace molvex::stereo {

namespace {

// Each thread drawing one stripe while another waits to be read keeps every thread
// busy without holding more than a few rows per thread.
constexpr int kStripesAheadPerThread = 2;

constexpr int32_t kFarPlaneStripeRows = 16;

int32_t CountOfStripes(const DepthStripes& stripes) {
    // Rounds up so a partial last stripe counts: 100 rows in stripes of 16 give 115 / 16 = 7, the
    // last holding 4 rows.
    return (stripes.height + stripes.stripeRows - 1) / stripes.stripeRows;
}

}  // namespace

DepthStripes RowByRowStripes(int32_t width, int32_t height, int32_t stripeRows,
                             std::function<void(int32_t row, float* depth)> drawRow) {
    return {width, height, stripeRows,
            [width, drawRow = std::move(drawRow)](int32_t first, int32_t count, float* depth) {
                for (int32_t k = 0; k < count; ++k)
                    drawRow(first + k, depth + static_cast<size_t>(k) * static_cast<size_t>(width));
            }};
}

DepthStripes FarPlaneStripes(int32_t width, int32_t height) {
    return RowByRowStripes(width, height, kFarPlaneStripeRows,
                           [width](int32_t, float* depth) { std::fill_n(depth, width, 0.0f); });
}

image::Image<float> DrawWhole(const DepthStripes& stripes, int threads) {
    image::Image<float> depth(stripes.width, stripes.height, image::Unfilled{});
    if (stripes.width <= 0 || stripes.height <= 0) return depth;
    ForEachRow(CountOfStripes(stripes), threads, [&](int32_t stripe, int) {
        // Stripes cover separate rows of the image, so the threads need no lock. For height 100,
        // stripe 6 starts at row 96 and min(16, 4) stops it at the end.
        const int32_t first = stripe * stripes.stripeRows;
        stripes.draw(first, std::min(stripes.stripeRows, stripes.height - first), depth.Row(first));
    });
    return depth;
}

// The ring has at least 2 slots and otherwise no more than there are stripes: 16 asked for with 7
// stripes gives 7. The initializers read stripes_ and then ahead_, so both must stay declared
// before ring_ and done_.
StripedDepthRows::StripedDepthRows(DepthStripes stripes, int stripesAhead)
    : stripes_(std::move(stripes)),
      ahead_(std::max(2, std::min(stripesAhead, std::max(CountOfStripes(stripes_), 2)))),
      ring_(static_cast<size_t>(ahead_) * static_cast<size_t>(stripes_.stripeRows) *
            static_cast<size_t>(std::max(stripes_.width, 0))),
      done_(static_cast<size_t>(ahead_), -1) {}

int32_t StripedDepthRows::StripeCount() const {
    return CountOfStripes(stripes_);
}

// With 4 slots, stripes 1, 5 and 9 all share slot 1, which is why done_ records the stripe number
// and not just a flag.
float* StripedDepthRows::Slot(int32_t stripe) {
    return ring_.data() + static_cast<size_t>(stripe % ahead_) *
                              static_cast<size_t>(stripes_.stripeRows) *
                              static_cast<size_t>(stripes_.width);
}

// Must be entered with hold locked and returns with it locked again, also when drawing throws. The
// caller has already advanced nextClaim_, so no other thread picks the same stripe.
void StripedDepthRows::DrawStripe(std::unique_lock<std::mutex>& hold, int32_t stripe) {
    const int32_t first = stripe * stripes_.stripeRows;
    const int32_t count = std::min(stripes_.stripeRows, stripes_.height - first);
    float* slot = Slot(stripe);
    ++drawing_;
    hold.unlock();
    std::exception_ptr failure;
    try {
        stripes_.draw(first, count, slot);
    } catch (...) {
        failure = std::current_exception();
    }
    hold.lock();
    --drawing_;
    // Stripes may finish out of order. If 5 fails and then 3 does, 3 replaces it, so the reader
    // still gets stripes 0 to 2 before the exception.
    if (failure && (!failure_ || stripe < failedStripe_)) {
        failure_ = failure;
        failedStripe_ = stripe;
    }
    if (!failure) done_[static_cast<size_t>(stripe % ahead_)] = stripe;
    stripeDone_.notify_all();
}

// A stripe's slot is free once every row of the stripe ahead_ before it was read.
void StripedDepthRows::DrawAhead() {
    std::unique_lock<std::mutex> hold(lock_);
    const int32_t reading = nextRow_ / std::max(stripes_.stripeRows, 1);
    // Reading stripe 3 with 4 slots allows claims up to stripe 6; stripe 7 would overwrite the
    // slot being read.
    if (failure_ || nextClaim_ >= std::min(StripeCount(), reading + ahead_)) return;
    DrawStripe(hold, nextClaim_++);
}

void StripedDepthRows::Read(float* z) {
    std::unique_lock<std::mutex> hold(lock_);
    if (nextRow_ >= stripes_.height) throw std::logic_error("depth rows read past the last row");
    const int32_t stripe = nextRow_ / stripes_.stripeRows;
    // Stripes are claimed in order, so one not yet claimed after a failure lies
    // beyond the failed one; those before it are drawn and read as if none failed.
    if (nextClaim_ == stripe && !failure_) DrawStripe(hold, nextClaim_++);
    stripeDone_.wait(hold, [&] {
        return (failure_ && failedStripe_ <= stripe) ||
               done_[static_cast<size_t>(stripe % ahead_)] == stripe;
    });
    // Tests the stripe and not failure_, so a finished stripe is read even if a later one failed.
    // nextRow_ stays put on a throw, so another Read without a Rewind throws again.
    if (done_[static_cast<size_t>(stripe % ahead_)] != stripe) std::rethrow_exception(failure_);
    // No thread draws into this slot until nextRow_ has left its stripe, and only the
    // reader moves nextRow_.
    const float* row = Slot(stripe) + static_cast<size_t>(nextRow_ - stripe * stripes_.stripeRows) *
                                          static_cast<size_t>(stripes_.width);
    hold.unlock();
    std::copy_n(row, stripes_.width, z);
    hold.lock();
    // Advanced after the copy, since moving past a stripe's last row lets DrawAhead reuse its
    // slot.
    ++nextRow_;
}

void StripedDepthRows::Rewind() {
    std::unique_lock<std::mutex> hold(lock_);
    stripeDone_.wait(hold, [&] { return drawing_ == 0; });
    // A stale entry would make the reader take a stripe as ready while it is being drawn again.
    std::fill(done_.begin(), done_.end(), -1);
    nextClaim_ = 0;
    nextRow_ = 0;
    failure_ = nullptr;
    failedStripe_ = 0;
}

std::unique_ptr<DepthRows> StripedRows(DepthStripes stripes, int threads) {
    return std::make_unique<StripedDepthRows>(std::move(stripes),
                                              kStripesAheadPerThread * ThreadCount(threads));
}

}  // namespace molvex::stereo
