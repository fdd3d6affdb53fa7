#pragma once
// Depth drawn a stripe of rows at a time: a frame whose stripes are pure functions of
// what was worked out for the frame as a whole, so that they may be drawn in any
// order, on any threads, and come out the same. Drawn whole, the stripes share the
// threads; read as rows, they are drawn by the threads that read or build the rows,
// a bounded number of stripes ahead of the reader, so that a frame is never held whole.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "image/image.h"
#include "stereo/depth_rows.h"

namespace molvex::stereo {

struct DepthStripes {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stripeRows = 16;
    // Draws rows first..first + count - 1 into depth, count rows of width depths one
    // after the other; called from several threads at once for different stripes.
    std::function<void(int32_t first, int32_t count, float* depth)> draw;
};

// Stripes of stripeRows rows whose rows are each drawn alone, by drawRow(row, depth)
// into width depths.
DepthStripes RowByRowStripes(int32_t width, int32_t height, int32_t stripeRows,
                             std::function<void(int32_t row, float* depth)> drawRow);

// Stripes of nothing but the far plane, depth 0.
DepthStripes FarPlaneStripes(int32_t width, int32_t height);

// Every stripe, on ThreadCount(threads) threads.
image::Image<float> DrawWhole(const DepthStripes& stripes, int threads = 1);

// The stripes as rows in order, at most stripesAhead of them (at least 2) drawn or
// being drawn at once: by the reader when the stripe it needs is not begun, and by
// every thread that calls DrawAhead.
class StripedDepthRows : public DepthRows {
  public:
    StripedDepthRows(DepthStripes stripes, int stripesAhead);
    int32_t Width() const override { return stripes_.width; }
    int32_t Height() const override { return stripes_.height; }
    // What a stripe's drawing threw is thrown here when its rows are read.
    void Read(float* z) override;
    void DrawAhead() override;
    // The stripes are drawn again from the top, as they are pure functions of the
    // frame; a stripe being drawn is let finish first.
    bool Rewindable() const override { return true; }
    void Rewind() override;

  private:
    int32_t StripeCount() const;
    float* Slot(int32_t stripe);
    // Draws stripe with the lock released; marks it done or failed.
    void DrawStripe(std::unique_lock<std::mutex>& hold, int32_t stripe);

    DepthStripes stripes_;
    int32_t ahead_;
    std::vector<float> ring_;
    std::vector<int32_t> done_;  // per slot, the stripe drawn into it, or -1
    std::mutex lock_;
    std::condition_variable stripeDone_;
    int32_t nextClaim_ = 0;  // stripes before it are drawn or being drawn
    int32_t nextRow_ = 0;    // the next row to read
    int drawing_ = 0;        // stripes being drawn now
    std::exception_ptr failure_;
    int32_t failedStripe_ = 0;  // the first stripe that failed, once failure_ is set
};

// The stripes as StripedDepthRows, as many ahead as ThreadCount(threads) threads keep
// busy.
std::unique_ptr<DepthRows> StripedRows(DepthStripes stripes, int threads = 1);

}  // namespace molvex::stereo
